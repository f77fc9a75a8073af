// The person at the keyboard, asked from a worker thread: each question is
// put to another Interlocutor (the real message boxes) on the GUI thread, and
// the worker waits for the answer, so that Retry, Ignore and Abort mean there
// what they mean on the GUI thread.
//
// Once released (the window closing during a run), a question waiting or
// still to come gets Abort, and the replace question No, without a box.
#pragma once

#include <memory>
#include <string>

#include "../Aviso.h"

namespace velorina {

class InterlocutorEnHilo : public Interlocutor {
 public:
  // `gui` is only ever called on the GUI thread, and outlives every question.
  explicit InterlocutorEnHilo(Interlocutor& gui);

  Respuesta AvisoError(int numero, const std::string& descripcion) override;
  bool PreguntaSiNo(const std::string& titulo, const std::string& texto) override;

  // From the GUI thread: no more boxes for this run.
  void Suelta();

  struct Estado;

 private:
  Interlocutor& gui_;
  std::shared_ptr<Estado> estado_;
};

}  // namespace velorina
