/*
 * Builds hidden temporary names beside a target file and creates such a file exclusively. Sufijo
 * mixes a steady-clock reading, the value of sistema::Proceso() and a call counter into six
 * characters. CreaTemporal tries fresh suffixes while the name is already taken.
 */
#include "Temporal.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <chrono>

#include "Sistema.h"
#include "Texto.h"

namespace velorina {

namespace {

// Six letters or digits, different for every call of the process and
// unlikely to repeat across processes.
std::string Sufijo() {
  static std::atomic<unsigned long long> cuenta{0};
  const auto reloj = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  // The counter makes two calls within the same clock tick still differ.
  unsigned long long x = reloj ^ (static_cast<unsigned long long>(sistema::Proceso()) << 32) ^ (++cuenta * 0x9E3779B97F4A7C15ull);
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  static constexpr char kLetras[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string s(6, '0');
  for (char& c : s) {
    // Each round takes x mod 62 as an index into the 62 characters, then divides, so six rounds
    // use the low digits of x in base 62.
    c = kLetras[x % 62];
    x /= 62;
  }
  return s;
}

}  // namespace

std::string CarpetaDe(const std::string& ruta) {
  const std::string::size_type barra = ruta.find_last_of(SEPARADORES);
  // For "dir/a.txt" barra is 3 and the result is "dir/", so NombreTemporal gives
  // "dir/.a.txt.Ab3xQ9.parcial".
  return barra == std::string::npos ? std::string() : ruta.substr(0, barra + 1);
}

std::string NombreTemporal(const std::string& ruta, std::string_view sufijo) {
  const std::string carpeta = CarpetaDe(ruta);
  return carpeta + "." + ruta.substr(carpeta.size()) + "." + std::string(sufijo) + ".parcial";
}

int CreaTemporal(const std::string& ruta, int flags, unsigned modo, std::string& temporal) {
  for (int intento = 0; intento < 100; ++intento) {
    temporal = NombreTemporal(ruta, Sufijo());
    const int fd = sistema::Abre(temporal, flags | O_CREAT | O_EXCL, modo);
    if (fd >= 0) return fd;
    // Only EEXIST leads to another try; any other failure, such as a missing folder, stops at
    // once.
    if (errno != EEXIST) break;
  }
  // errno is saved around clear() so the caller sees the failure of the last open.
  const int error = errno;
  temporal.clear();
  errno = error;
  return -1;
}

bool CarpetaNoDejaCrear(int errnum) { return errnum == EACCES || errnum == EPERM || errnum == EROFS; }

}  // namespace velorina
