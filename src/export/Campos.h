// Fixed-width field helpers shared by both export files.
#pragma once

#include <cstring>
#include <memory>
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

// A record being built: its bytes in a buffer of its own, appended without
// a string's checks and calls; a record longer than the buffer goes on in
// one on the heap. resize only cuts back (a field that failed).
class Renglon {
 public:
  Renglon() = default;
  Renglon(const Renglon&) = delete;
  Renglon& operator=(const Renglon&) = delete;

  std::size_t size() const { return n_; }
  const char* data() const { return p_; }
  std::string_view vista() const { return {p_, n_}; }
  void resize(std::size_t n) { n_ = n; }
  void append(const char* s, std::size_t k) {
    if (k > cap_ - n_) return AgregaCreciendo(s, k);
    std::memcpy(p_ + n_, s, k);
    n_ += k;
  }
  void append(std::string_view s) { append(s.data(), s.size()); }
  void append(std::size_t k, char c) {
    if (k > cap_ - n_) return AgregaCreciendo(std::string(k, c).data(), k);
    std::memset(p_ + n_, c, k);
    n_ += k;
  }
  void push_back(char c) { append(1, c); }

 private:
  void AgregaCreciendo(const char* s, std::size_t k);

  char local_[512];
  char* p_ = local_;
  std::size_t n_ = 0;
  std::size_t cap_ = sizeof local_;
  std::unique_ptr<char[]> monton_;
};

// The same two, appended to `destino` (the record builders' form: no
// temporary per field). On an error `destino` is left as it was.
void AgregaAjustaDer(std::string_view texto, int ancho, std::string& destino);
void AgregaRellenaIzq(std::string_view texto, int ancho, std::string_view relleno, std::string& destino);
void AgregaAjustaDer(std::string_view texto, int ancho, Renglon& destino);
void AgregaRellenaIzq(std::string_view texto, int ancho, std::string_view relleno, Renglon& destino);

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
