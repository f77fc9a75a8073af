#include "Campos.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "../platform/Errores.h"
#include "../platform/Texto.h"

namespace velorina {

namespace {

constexpr std::size_t kMaxRelleno = 30;

bool EsAscii(std::string_view s) { return PrefijoAscii(s) == s.size(); }

// The first `n` characters of `s` and their count, in one pass. Only the
// bytes that can hold them are read, runs of ASCII a word at a time: a long
// text with accents past the cut costs no more than an ASCII one.
struct Corte {
  std::string_view texto;  // the first n characters
  std::size_t largo;       // their count
};
// From byte i on, where the first i bytes are i ASCII characters.
Corte CortaDesde(std::string_view s, std::size_t n, std::size_t i) {
  std::size_t k = i;
  while (k < n && i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      const std::size_t run = PrefijoAscii(s.substr(i, n - k));
      i += run;
      k += run;
    } else {
      char32_t cp;
      i += LeeCodigoUtf8(s, i, cp);  // a stray byte counts as one character
      ++k;
    }
  }
  return {s.substr(0, i), k};
}

// Most values are short and plain ASCII: their first n bytes are the answer,
// found here without a call; any other byte goes on in CortaDesde.
inline Corte Corta(std::string_view s, std::size_t n) {
  const std::size_t m = std::min(s.size(), n);
  const char* p = s.data();
  std::size_t i = 0;
  for (; i + 8 <= m; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ULL) break;
  }
  while (i < m && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  if (i == m) return {s.substr(0, m), m};
  return CortaDesde(s, n, i);
}

template <class D>
void AjustaDerEn(std::string_view texto, int ancho, D& d) {
  if (ancho < 0) throw ErrorClasico(ErrLlamadaInvalida);
  auto n = static_cast<std::size_t>(ancho);
  Corte c = Corta(texto, n);
  d.append(c.texto);
  d.append(n - c.largo, ' ');
}

template <class D>
void RellenaIzqEn(std::string_view texto, int ancho, std::string_view relleno, D& d) {
  if (ancho < 0) throw ErrorClasico(ErrLlamadaInvalida);
  // A blank value keeps the field's place: written as it was read it would
  // shift every later field of a fixed-width record.
  if (texto.empty() || (texto[0] == ' ' && EsBlanco(texto))) {
    d.append(static_cast<std::size_t>(ancho), ' ');
    return;
  }
  // The builders pass one ASCII character: it is its own trimmed first character.
  const bool simple = relleno.size() == 1 && relleno[0] != ' ' && static_cast<unsigned char>(relleno[0]) < 0x80;
  std::string_view r = simple ? relleno : Trim(relleno);
  if (r.empty()) throw ErrorClasico(ErrLlamadaInvalida);
  std::string_view fill = simple ? r : Izquierda(r, 1);
  auto n = static_cast<std::size_t>(ancho);
  Corte c = Corta(texto, n);
  std::size_t faltan = std::min(n - c.largo, kMaxRelleno);
  if (fill.size() == 1) {
    d.append(faltan, fill[0]);
  } else {
    for (std::size_t k = 0; k < faltan; ++k) d.append(fill);
  }
  d.append(c.texto);
}

}  // namespace

void AgregaAjustaDer(std::string_view texto, int ancho, std::string& d) { AjustaDerEn(texto, ancho, d); }
void AgregaAjustaDer(std::string_view texto, int ancho, Renglon& d) { AjustaDerEn(texto, ancho, d); }

void AgregaRellenaIzq(std::string_view texto, int ancho, std::string_view relleno, std::string& d) {
  RellenaIzqEn(texto, ancho, relleno, d);
}
void AgregaRellenaIzq(std::string_view texto, int ancho, std::string_view relleno, Renglon& d) {
  RellenaIzqEn(texto, ancho, relleno, d);
}

void Renglon::AgregaCreciendo(const char* s, std::size_t k) {
  // `s` may lie in the old buffer: it is copied before that goes.
  const std::size_t cap = std::max(2 * cap_, n_ + k);
  std::unique_ptr<char[]> nuevo(new char[cap]);
  std::memcpy(nuevo.get(), p_, n_);
  std::memcpy(nuevo.get() + n_, s, k);
  monton_ = std::move(nuevo);
  p_ = monton_.get();
  cap_ = cap;
  n_ += k;
}

std::string AjustaDer(std::string_view texto, int ancho) {
  std::string r;
  AgregaAjustaDer(texto, ancho, r);
  return r;
}

std::string RellenaIzq(std::string_view texto, int ancho, std::string_view relleno) {
  std::string r;
  AgregaRellenaIzq(texto, ancho, relleno, r);
  return r;
}

PartesDecimalesVista SeparaDecVista(std::string_view v) noexcept {
  static constexpr std::string_view kCero = "0";
  if (EsBlanco(v)) return {kCero, kCero};
  std::size_t p = v.find('.');
  if (p == std::string_view::npos) p = v.find(',');
  if (p == std::string_view::npos) return {v, kCero};
  std::string_view dec = v.substr(p + 1);
  // Cut, not rounded. Neither separator can sit inside a UTF-8 sequence.
  if (!EsAscii(dec)) dec = Izquierda(dec, 2);
  else if (dec.size() > 2) dec = dec.substr(0, 2);
  return {v.substr(0, p), dec};
}

PartesDecimales SeparaDec(std::string_view agValue) {
  PartesDecimalesVista p = SeparaDecVista(agValue);
  return {std::string(p.ParteEntera), std::string(p.ParteDecimal)};
}

}  // namespace velorina
