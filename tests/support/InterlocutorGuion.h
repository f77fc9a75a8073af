// The test double of the prompt: answers from a script and records what it
// was asked.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/Aviso.h"

namespace velorina {

// Answers from a script, for tests. Every prompt is recorded.
// With the script used up, errors are answered with `porDefecto` and
// questions with `siPorDefecto`.
class InterlocutorGuion : public Interlocutor {
 public:
  struct Aviso {
    int numero;
    std::string descripcion;
  };
  struct Pregunta {
    std::string titulo;
    std::string texto;
  };

  std::deque<Respuesta> respuestas;
  std::deque<bool> siNo;
  Respuesta porDefecto = Respuesta::Abortar;
  bool siPorDefecto = false;
  std::vector<Aviso> avisos;
  std::vector<Pregunta> preguntas;

  Respuesta AvisoError(int numero, const std::string& descripcion) override {
    avisos.push_back({numero, descripcion});
    if (respuestas.empty()) return porDefecto;
    Respuesta r = respuestas.front();
    respuestas.pop_front();
    return r;
  }
  bool PreguntaSiNo(const std::string& titulo, const std::string& texto) override {
    preguntas.push_back({titulo, texto});
    if (siNo.empty()) return siPorDefecto;
    bool r = siNo.front();
    siNo.pop_front();
    return r;
  }
};

}  // namespace velorina
