// SHA-256 (FIPS 180-4), fed piece by piece: the export history notes the
// digest of each file written, computed as its bytes go out.
//
//   Sha256 h;
//   h.Actualiza(bytes);      // as many times as needed
//   std::string hex = h.Final();  // 64 lowercase hex digits; the object starts over
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velorina {

class Sha256 {
 public:
  Sha256() { Reinicia(); }
  void Actualiza(const void* datos, std::size_t n);
  void Actualiza(std::string_view datos) { Actualiza(datos.data(), datos.size()); }
  // The 32 bytes of the digest; the object is then ready for a new message.
  std::array<std::uint8_t, 32> FinalBytes();
  // The digest as 64 lowercase hexadecimal digits.
  std::string Final();

  // The digest of one whole text, in hex.
  static std::string De(std::string_view datos);
  // The digest of a file's bytes, in hex, read through the system seam.
  // Errors as the classic file errors naming `ruta`. An export written to
  // standard output cannot be read back: hash its bytes as they go instead
  // (each line's Windows-1252 bytes and "\r\n", as ArchivoSalida writes them).
  static std::string DeArchivo(const std::string& ruta);

  // Whether the processor's SHA instructions do the work (x86 with SHA-NI),
  // about five times the plain code's speed. Tests turn them off to check
  // the plain code too; Usa(true) only turns them on where they exist.
  static bool Acelerado();
  static void UsaAceleracion(bool si);

 private:
  void Reinicia();
  // `n` whole blocks of 64 bytes.
  void Bloques(const std::uint8_t* b, std::size_t n);

  std::uint32_t h_[8];
  std::uint8_t resto_[64];
  std::size_t usados_ = 0;
  std::uint64_t largo_ = 0;  // bytes so far
};

}  // namespace velorina
