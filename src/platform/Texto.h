// Text inside the program is UTF-8; widths count characters, not bytes.
// Files on disk (movi.ini, the exports) are Windows-1252.
#pragma once

#include <cstddef>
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

// UTF-8 -> Windows-1252 bytes, "?" for a character that has none, appended to `destino`.
void AgregaCp1252(std::string_view utf8, std::string& destino);
std::string ACp1252(std::string_view utf8);
// Windows-1252 bytes -> UTF-8. The five unassigned bytes map to the C1 code
// points of the same value, so a round trip keeps every byte.
std::string DeCp1252(std::string_view bytes);

// Platform path separator.
#ifdef _WIN32
inline constexpr char SEP = '\\';
#else
inline constexpr char SEP = '/';
#endif

}  // namespace velorina
