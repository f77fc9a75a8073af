/*
 * Converts a Valor, a variant of Null, text, whole number, day or currency, into a requested kind,
 * throwing ErrorClasico codes on failure. Visitas merges several lambdas into one overload set for
 * std::visit, so each conversion lists a case per alternative. Integer conversions go through
 * Moneda, so text and currency are rounded the same way. A Null raises ErrUsoInvalidoNull and a
 * value of the wrong kind raises ErrTiposIncompatibles.
 */
#include "Valor.h"

#include <limits>

#include "Errores.h"
#include "Texto.h"

namespace velorina {

namespace {
template <class... F>
struct Visitas : F... {
  using F::operator()...;
};
// The deduction guide lets Visitas{...} take its base types from the lambdas given.
template <class... F>
Visitas(F...) -> Visitas<F...>;

[[noreturn]] void ErrorNull() { throw ErrorClasico(ErrUsoInvalidoNull); }
[[noreturn]] void ErrorTipo() { throw ErrorClasico(ErrTiposIncompatibles); }

Moneda MonedaDeTexto(const std::string& s) {
  auto m = LeeMoneda(s);
  if (!m) ErrorTipo();
  return *m;
}
}  // namespace

void AgregaTexto(const Valor& v, std::string& d) {
  std::visit(Visitas{
                 [](const Nulo&) { ErrorNull(); },
                 [&](const std::string& s) { d += s; },
                 [&](std::int64_t n) { d += std::to_string(n); },
                 [&](const Fecha& f) {
                   std::string t = FormatoDD_MM_AAAA(f);
                   // Positions 2 and 5 are the separators after the day and month in
                   // FormatoDD_MM_AAAA's output; both are forced to '/'.
                   t[2] = t[5] = '/';
                   d += t;
                 },
                 [&](const Moneda& m) { AgregaTextoPlano(m, d); },
             },
             v.dato());
}

std::string ComoTexto(const Valor& v) {
  // Text is returned directly, skipping the visit and the string building.
  if (const std::string* s = v.Texto()) return *s;
  std::string d;
  AgregaTexto(v, d);
  return d;
}

std::string TextoONulo(const Valor& v) { return v.EsNulo() ? std::string() : ComoTexto(v); }

Moneda ComoMoneda(const Valor& v) {
  return std::visit(Visitas{
                        [](const Nulo&) -> Moneda { ErrorNull(); },
                        [](const std::string& s) { return MonedaDeTexto(s); },
                        [](std::int64_t n) {
                          // The bounds keep n times 10000 within int64, the scale implied by
                          // diezmilesimas; anything beyond them raises ErrDesbordamiento.
                          if (n > std::numeric_limits<std::int64_t>::max() / 10000 ||
                              n < std::numeric_limits<std::int64_t>::min() / 10000)
                            throw ErrorClasico(ErrDesbordamiento);
                          return Moneda::Entera(n);
                        },
                        [](const Fecha&) -> Moneda { ErrorTipo(); },
                        [](const Moneda& m) { return m; },
                    },
                    v.dato());
}

std::int64_t ComoEntero64(const Valor& v) {
  if (const std::int64_t* n = v.Entero()) return *n;
  // Non-integers are rounded as currency and then reduced to whole units by dividing the
  // ten-thousandths by 10000.
  return RedondeaPar(ComoMoneda(v)).diezmilesimas / 10000;
}

std::int32_t ComoEntero32(const Valor& v) {
  // For example, 3000000000 passes ComoEntero64 but exceeds int32 and raises ErrDesbordamiento.
  std::int64_t n = ComoEntero64(v);
  if (n > std::numeric_limits<std::int32_t>::max() || n < std::numeric_limits<std::int32_t>::min())
    throw ErrorClasico(ErrDesbordamiento);
  return static_cast<std::int32_t>(n);
}

Fecha ComoFecha(const Valor& v) {
  if (v.EsNulo()) ErrorNull();
  if (const Fecha* f = v.ComoFechaSiEs()) return *f;
  if (const std::string* s = v.Texto())
    if (auto f = LeeFechaISO(Trim(*s))) return *f;
  ErrorTipo();
}

bool EsNuloOCero(const Valor& v) {
  if (v.EsNulo()) return true;
  if (const std::int64_t* n = v.Entero()) return *n == 0;
  if (const Moneda* m = v.ComoMonedaSiEs()) return m->diezmilesimas == 0;
  if (const std::string* s = v.Texto()) {
    // Text that is not a number gives false rather than an error, and so does a Fecha.
    auto m = LeeMoneda(*s);
    return m && m->diezmilesimas == 0;
  }
  return false;
}

}  // namespace velorina
