#include "Moneda.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "Errores.h"
#include "Texto.h"

namespace velorina {

void AgregaTextoPlano(Moneda m, std::string& d) {
  std::int64_t v = m.diezmilesimas;
  // |INT64_MIN| does not fit: work with the unsigned magnitude.
  std::uint64_t mag = v < 0 ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
  std::uint64_t entero = mag / 10000, frac = mag % 10000;
  // Written backwards into a local buffer, appended at once.
  char buf[32];
  char* fin = buf + sizeof buf;
  char* p = fin;
  if (frac) {
    char f[4] = {static_cast<char>('0' + frac / 1000), static_cast<char>('0' + frac / 100 % 10),
                 static_cast<char>('0' + frac / 10 % 10), static_cast<char>('0' + frac % 10)};
    int len = 4;
    while (f[len - 1] == '0') --len;
    while (len) *--p = f[--len];
    *--p = '.';
  }
  do {
    *--p = static_cast<char>('0' + entero % 10);
    entero /= 10;
  } while (entero);
  if (v < 0) *--p = '-';
  d.append(p, static_cast<std::size_t>(fin - p));
}

std::string TextoPlano(Moneda m) {
  std::string s;
  AgregaTextoPlano(m, s);
  return s;
}

Moneda RedondeaPar(Moneda m) {
  std::int64_t v = m.diezmilesimas;
  std::int64_t q = v / 10000, r = v % 10000;  // truncates toward zero
  if (r > 5000 || (r == 5000 && (q & 1))) ++q;
  else if (r < -5000 || (r == -5000 && (q & 1))) --q;
  // The largest amounts round past what currency holds.
  if (q > std::numeric_limits<std::int64_t>::max() / 10000 || q < std::numeric_limits<std::int64_t>::min() / 10000)
    throw ErrorClasico(ErrDesbordamiento);
  return {q * 10000};
}

namespace {

// The form a server writes: an optional minus, at most fourteen digits, and
// at most four decimals after a point, nothing around them. The same value
// as the general reading below, without its checks; false for anything else.
bool LeeMonedaServidor(std::string_view t, Moneda& m) {
  const char* p = t.data();
  const char* fin = p + t.size();
  const bool negativo = p < fin && *p == '-';
  if (negativo) ++p;
  const char* inicio = p;
  std::int64_t v = 0;
  for (; p < fin && static_cast<unsigned>(*p - '0') < 10; ++p) {
    if (p - inicio == 14) return false;  // longer: the general reading decides
    v = v * 10 + (*p - '0');
  }
  if (p == inicio) return false;
  int escala = 10000;
  if (p < fin) {
    if (*p++ != '.' || p == fin || fin - p > 4) return false;
    for (; p < fin; ++p) {
      if (static_cast<unsigned>(*p - '0') >= 10) return false;
      v = v * 10 + (*p - '0');
      escala /= 10;
    }
  }
  v *= escala;
  m.diezmilesimas = negativo ? -v : v;
  return true;
}

}  // namespace

std::optional<Moneda> LeeMoneda(std::string_view texto) {
  if (Moneda m; LeeMonedaServidor(texto, m)) return m;
  std::string_view t = Trim(texto);
  bool negativo = false;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negativo = t[i++] == '-';
  // The first eighteen digits in 64 bits (every amount a server sends fits
  // there), the rest, if any, in 128.
  std::uint64_t corto = 0;
  const std::size_t inicio = i;
  for (; i < t.size() && i - inicio < 18 && t[i] >= '0' && t[i] <= '9'; ++i)
    corto = corto * 10 + static_cast<unsigned>(t[i] - '0');
  unsigned __int128 mag = corto;  // in 1/10,000
  bool digitos = i > inicio;
  // Too many digits is an overflow, but only once the text proved a number:
  // "1111…1x" is a type mismatch like any other non-number.
  bool desborda = false;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    digitos = true;
    if (desborda) continue;
    mag = mag * 10 + static_cast<unsigned>(t[i] - '0');
    if (mag > (static_cast<unsigned __int128>(1) << 100)) desborda = true;
  }
  mag *= 10000;
  if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
    ++i;
    unsigned escala = 1000;
    bool masAlla = false;
    int primeroExtra = -1;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      digitos = true;
      unsigned dgt = static_cast<unsigned>(t[i] - '0');
      if (escala) {
        mag += dgt * escala;
        escala /= 10;
      } else if (primeroExtra < 0) {
        primeroExtra = static_cast<int>(dgt);
      } else if (dgt) {
        masAlla = true;
      }
    }
    if (primeroExtra > 5 || (primeroExtra == 5 && (masAlla || (mag & 1)))) ++mag;
  }
  if (!digitos || i != t.size()) return std::nullopt;
  if (desborda) throw ErrorClasico(ErrDesbordamiento);
  const auto limite = static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max());
  if (mag > limite + (negativo ? 1 : 0)) throw ErrorClasico(ErrDesbordamiento);
  std::int64_t v = negativo ? static_cast<std::int64_t>(-static_cast<__int128>(mag)) : static_cast<std::int64_t>(mag);
  return Moneda{v};
}

}  // namespace velorina
