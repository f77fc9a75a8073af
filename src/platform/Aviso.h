// The error prompt's rules and the person at the keyboard.
//
// Every guarded step of a procedure runs through a Guardia. When a step
// raises a run-time error, the Interlocutor is asked (AvisoError):
//   Retry  -> the step runs again;
//   Ignore -> the step is skipped and the procedure goes on with the next one
//             (for a test, with the steps that the test guards);
//   Abort  -> Abortado is thrown; the procedure catches it at its top, runs
//             its own abort action and leaves.
// A failure answered Ignore is not asked again by the same Guardia when the
// same step fails again the same way (number and description): the step is
// skipped as if Ignore had been answered, so that a failure that repeats for
// every record is asked once per run. A step that moves to the next row
// (Avanza) is always asked: skipped silently, a loop would go round the same
// row for ever.
#pragma once

#include <exception>
#include <memory>
#include <new>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "Errores.h"

namespace velorina {

enum class Respuesta { Abortar, Reintentar, Ignorar };

// What the procedures ask the user. The windows answer with real message
// boxes; the command-line exporter answers in code, tests from a script
// (tests/support/InterlocutorGuion.h).
class Interlocutor {
 public:
  virtual ~Interlocutor() = default;
  // "Se ha producido un error: " + descripcion, titled "Error No." + numero.
  virtual Respuesta AvisoError(int numero, const std::string& descripcion) = 0;
  // Warning question with Yes, No and Cancel, No the default. True only for Yes.
  virtual bool PreguntaSiNo(const std::string& titulo, const std::string& texto) = 0;
  // The same question before a file is written in place, without a copy of
  // the old one: where someone can answer, it is the replace question.
  virtual bool PreguntaEnSitio(const std::string& titulo, const std::string& texto) {
    return PreguntaSiNo(titulo, texto);
  }
};

// Thrown by Guardia when the user answers Abort.
struct Abortado {};

class Guardia {
 public:
  explicit Guardia(Interlocutor& interlocutor) : interlocutor_(interlocutor) {}

  Interlocutor& interlocutor() { return interlocutor_; }

  // Runs one step. True when it ran to its end; false when it failed and the
  // user chose Ignore. Abort throws Abortado.
  template <class F>
  bool Paso(F&& paso) {
    using Tipo = std::remove_reference_t<F>;
    return Ejecuta(&Llama<Tipo>, const_cast<void*>(static_cast<const void*>(std::addressof(paso))), true);
  }

  // A step that moves through the rows: the same as Paso, but asked every
  // time it fails.
  template <class F>
  bool Avanza(F&& paso) {
    using Tipo = std::remove_reference_t<F>;
    return Ejecuta(&Llama<Tipo>, const_cast<void*>(static_cast<const void*>(std::addressof(paso))), false);
  }

  // Runs the test of a condition or a loop. Ignore counts as passed: the
  // procedure goes on with the steps that the test guards.
  template <class F>
  bool Prueba(F&& condicion) {
    bool resultado = true;
    Paso([&] { resultado = static_cast<bool>(condicion()); });
    return resultado;
  }

 private:
  // The retry loop lives out of line, behind a plain function pointer.
  // GCC 12 at -O1 and above drops the store that initialises a local when a
  // lambda inlined into the caller assigns a struct returned by a call that
  // throws: after an ignored step the local held garbage instead of the value
  // it had before. A step that the optimiser cannot see through keeps it.
  template <class F>
  static void Llama(void* paso) {
    (*static_cast<F*>(paso))();
  }
  bool Ejecuta(void (*llama)(void*), void* paso, bool recuerda);

  // True for Retry, false for Ignore; throws on Abort. `llama` names the
  // step; with `recuerda`, an Ignore holds for its later failures alike.
  bool Pregunta(void (*llama)(void*), bool recuerda, int numero, const std::string& descripcion);

  // A failure answered Ignore: the step (its caller, one per lambda) and the error.
  struct Omitido {
    void (*llama)(void*);
    int numero;
    std::string descripcion;
  };

  static constexpr std::size_t kTopeOmitidos = 256;  // beyond it, asked again

  Interlocutor& interlocutor_;
  std::vector<Omitido> omitidos_;
};

}  // namespace velorina
