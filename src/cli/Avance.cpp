#include "Avance.h"


namespace velorina::cli {

namespace {
// Back to the start of the line and erase to its end.
constexpr const char* kInicio = "\r";
constexpr const char* kBorraFin = "\033[K";
}  // namespace

Avance::Avance(std::ostream& salida, Reloj reloj) : salida_(salida), reloj_(std::move(reloj)), inicio_(reloj_()) {}

void Avance::Lineas(long n) {
  const auto ahora = reloj_();
  if (dibujada_ && ahora - ultima_ < kIntervalo) return;
  dibujada_ = true;
  ultima_ = ahora;
  visible_ = true;
  salida_ << kInicio << TextoAvance(n, ahora - inicio_) << kBorraFin << std::flush;
}

void Avance::Borra() {
  if (!visible_) return;
  visible_ = false;
  salida_ << kInicio << kBorraFin << std::flush;
}

}  // namespace velorina::cli
