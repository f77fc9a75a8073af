#include "Avance.h"

#include <cstdio>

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

std::string TextoAvance(long lineas, std::chrono::steady_clock::duration transcurrido) {
  const long s = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(transcurrido).count());
  char tiempo[32];
  if (s >= 3600)
    std::snprintf(tiempo, sizeof tiempo, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(tiempo, sizeof tiempo, "%ld:%02ld", s / 60, s % 60);
  return std::to_string(lineas) + (lineas == 1 ? " línea escrita, " : " líneas escritas, ") + tiempo;
}

}  // namespace velorina::cli
