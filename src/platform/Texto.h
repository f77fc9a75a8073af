// Text inside the program is UTF-8; widths count characters, not bytes.
// Files on disk (movi.ini, the exports) are Windows-1252.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velorina {

// Blanks removed at both ends (spaces only, as the classic Trim).
std::string_view Trim(std::string_view s);
// ASCII letters and the Windows-1252 letters upper-cased.
std::string UCase(std::string_view s);
// True when empty or only spaces.
bool EsBlanco(std::string_view s);

// Length of the leading run of ASCII bytes (all of `s` when it is ASCII),
// read a word at a time: the common case of every width and encoding step.
std::size_t PrefijoAscii(std::string_view s) noexcept;
// Number of characters of a UTF-8 text. A byte that does not start a valid
// sequence counts as one character.
std::size_t Largo(std::string_view s);
// The first n characters.
std::string_view Izquierda(std::string_view s, std::size_t n);
// The last n characters.
std::string_view Derecha(std::string_view s, std::size_t n);

// The code point of the UTF-8 sequence at s[i] (U+FFFD for a byte that does
// not start a valid sequence) and the number of bytes it takes (1 then).
std::size_t LeeCodigoUtf8(std::string_view s, std::size_t i, char32_t& cp);
// Appends a code point as UTF-8.
void AgregaCodigoUtf8(char32_t cp, std::string& destino);
// Appends a UTF-8 text as UTF-16 code units (surrogate pairs beyond the
// basic plane), in whatever 16-bit unit the caller's interface uses.
template <class Unidad>
void AgregaUtf16(std::string_view utf8, std::basic_string<Unidad>& destino) {
  destino.reserve(destino.size() + utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp;
    i += LeeCodigoUtf8(utf8, i, cp);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      destino += static_cast<Unidad>(0xD800 + (cp >> 10));
      destino += static_cast<Unidad>(0xDC00 + (cp & 0x3FF));
    } else {
      destino += static_cast<Unidad>(cp);
    }
  }
}

// Writes a code point as UTF-8 at `p` (room for four bytes); returns the end.
inline char* PonUtf8(char32_t c, char* p) {
  auto b = [&](char32_t x) { *p++ = static_cast<char>(x); };
  if (c < 0x80) {
    b(c);
  } else if (c < 0x800) {
    b(0xC0 | (c >> 6));
    b(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    b(0xE0 | (c >> 12));
    b(0x80 | ((c >> 6) & 0x3F));
    b(0x80 | (c & 0x3F));
  } else {
    b(0xF0 | (c >> 18));
    b(0x80 | ((c >> 12) & 0x3F));
    b(0x80 | ((c >> 6) & 0x3F));
    b(0x80 | (c & 0x3F));
  }
  return p;
}

// UTF-16 units, given one at a time, written as UTF-8 into a buffer with room
// for three bytes per unit (a pair takes four of its six); a lone surrogate
// becomes U+FFFD. The one decoder of UTF-16: Jet 4's text and ODBC's.
class Utf16AUtf8 {
 public:
  explicit Utf16AUtf8(char* p) : p_(p) {}
  void Unidad(std::uint32_t u) {
    if (u < 0x80 && alta_ == 0) {
      *p_++ = static_cast<char>(u);
    } else if (alta_ != 0 && u >= 0xDC00 && u <= 0xDFFF) {
      p_ = PonUtf8(0x10000 + ((alta_ - 0xD800u) << 10) + (u - 0xDC00u), p_);
      alta_ = 0;
    } else {
      Cierra();
      if (u >= 0xD800 && u <= 0xDBFF) alta_ = u;
      else p_ = PonUtf8(u >= 0xDC00 && u <= 0xDFFF ? 0xFFFD : u, p_);
    }
  }
  // Ends the text (a high surrogate left waiting becomes U+FFFD); the end of what was written.
  char* Fin() {
    Cierra();
    return p_;
  }

 private:
  char* p_;
  std::uint32_t alta_ = 0;
  void Cierra() {
    if (alta_ != 0) p_ = PonUtf8(0xFFFD, p_);
    alta_ = 0;
  }
};

// Appends `n` UTF-16 units as UTF-8, in whatever 16-bit unit the caller's interface uses.
template <class Unidad>
void AgregaDeUtf16(const Unidad* w, std::size_t n, std::string& destino) {
  const std::size_t antes = destino.size();
  destino.resize(antes + 3 * n);
  Utf16AUtf8 u(destino.data() + antes);
  for (std::size_t i = 0; i < n; ++i) u.Unidad(static_cast<std::uint16_t>(w[i]));
  destino.resize(static_cast<std::size_t>(u.Fin() - destino.data()));
}

// UTF-8 -> Windows-1252 bytes, "?" for a character that has none, appended to `destino`.
void AgregaCp1252(std::string_view utf8, std::string& destino);
// The same written at `destino`, which has room for utf8.size() bytes; returns
// the end of what it wrote.
char* EscribeCp1252(std::string_view utf8, char* destino) noexcept;
std::string ACp1252(std::string_view utf8);
// Windows-1252 bytes -> UTF-8. The five unassigned bytes map to the C1 code
// points of the same value, so a round trip keeps every byte.
std::string DeCp1252(std::string_view bytes);

// Platform path separator, and the characters that end a folder's name in a
// path (Windows takes "/" as well).
#ifdef _WIN32
inline constexpr char SEP = '\\';
inline constexpr const char* SEPARADORES = "\\/";
#else
inline constexpr char SEP = '/';
inline constexpr const char* SEPARADORES = "/";
#endif

}  // namespace velorina
