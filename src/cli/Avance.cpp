#include "Avance.h"

#include "../platform/Texto.h"

namespace velorina::cli {

namespace {
// Back to the start of the line and erase to its end.
constexpr const char* kInicio = "\r";
constexpr const char* kBorraFin = "\033[K";
}  // namespace

Avance::Avance(std::ostream& salida, Reloj reloj, bool conEscapes)
    : salida_(salida), reloj_(std::move(reloj)), inicio_(reloj_()), conEscapes_(conEscapes) {}

void Avance::Lineas(long n) {
  const auto ahora = reloj_();
  if (dibujada_ && ahora - ultima_ < kIntervalo) return;
  dibujada_ = true;
  ultima_ = ahora;
  visible_ = true;
  const std::string texto = TextoAvance(n, ahora - inicio_);
  salida_ << kInicio << texto;
  if (conEscapes_) {
    salida_ << kBorraFin;
  } else {
    // Blanks over what the previous text left beyond this one.
    const std::size_t ancho = Largo(texto);
    if (ancho < ancho_) salida_ << std::string(ancho_ - ancho, ' ');
    ancho_ = ancho;
  }
  salida_ << std::flush;
}

void Avance::Borra() {
  if (!visible_) return;
  visible_ = false;
  if (conEscapes_) salida_ << kInicio << kBorraFin;
  else salida_ << kInicio << std::string(ancho_, ' ') << kInicio;
  ancho_ = 0;
  salida_ << std::flush;
}

}  // namespace velorina::cli
