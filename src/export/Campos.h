// Fixed-width field helpers shared by both export files.
#pragma once

#include <string>
#include <string_view>

namespace velorina {

// Left-aligned field: cut to `ancho` characters or padded with spaces.
// Error 5 for a negative width.
std::string AjustaDer(std::string_view texto, int ancho);
// Right-aligned field: a blank text (empty or only spaces) gives `ancho`
// spaces; otherwise the text cut to `ancho` characters with at most 30 fill
// characters in front, the last `ancho` characters of that. Error 5 for a
// negative width, or a blank fill with a non-blank text.
std::string RellenaIzq(std::string_view texto, int ancho, std::string_view relleno);

// The same two, appended to `destino` (the record builders' form: no
// temporary per field). On an error `destino` is left as it was.
void AgregaAjustaDer(std::string_view texto, int ancho, std::string& destino);
void AgregaRellenaIzq(std::string_view texto, int ancho, std::string_view relleno, std::string& destino);

struct PartesDecimales {
  std::string ParteEntera;
  std::string ParteDecimal;  // at most two characters
};
// Splits the text of an amount at its first "." (else its first ","); the
// decimals are cut to two, not rounded. Never fails.
PartesDecimales SeparaDec(std::string_view agValue);

// Same split as views into `agValue` (or into constant text): no allocation.
struct PartesDecimalesVista {
  std::string_view ParteEntera;
  std::string_view ParteDecimal;
};
PartesDecimalesVista SeparaDecVista(std::string_view agValue) noexcept;

}  // namespace velorina
