// Column values turned into numbers and text, as the engines read MOV_DOC,
// MOV_NUM and amounts: only errors 94, 13 and 6, never a crash or a wrong
// number.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <limits>
#include <string>

#include "Propiedad.h"
#include "platform/Errores.h"
#include "platform/Moneda.h"
#include "platform/Valor.h"

using namespace velorina;

namespace {

// The error number f raised, or 0.
template <class F>
int Error(F&& f) {
  // Only ErrorEjecucion is caught; any other exception leaves the target and counts as a failure.
  try {
    f();
    return 0;
  } catch (const ErrorEjecucion& e) {
    return e.numero();
  }
}

void PruebaRedondeo(Moneda m) {
  Moneda r;
  int e = Error([&] { r = RedondeaPar(m); });
  EXIGE(e == 0 || e == ErrDesbordamiento);
  if (e) return;
  // A rounded amount is a whole number of units: diezmilesimas are ten-thousandths, so it must be
  // a multiple of 10000.
  EXIGE(r.diezmilesimas % 10000 == 0);
  // The difference is taken in 128 bits because subtracting two extreme int64 values would
  // overflow int64.
  __int128 dif = static_cast<__int128>(m.diezmilesimas) - r.diezmilesimas;
  EXIGE(dif <= 5000 && dif >= -5000);
  // A tie of exactly half a unit must land on an even unit: 25000 gives 20000 and 35000 gives
  // 40000, each 5000 away.
  if (dif == 5000 || dif == -5000) EXIGE((r.diezmilesimas / 10000) % 2 == 0);
}

void PruebaTexto(const std::string& t) {
  std::optional<Moneda> m;
  int e = Error([&] { m = LeeMoneda(t); });
  EXIGE(e == 0 || e == ErrDesbordamiento);
  if (m) {
    EXIGE(LeeMoneda(TextoPlano(*m)) == m);  // plain text reads back exactly
    PruebaRedondeo(*m);
  }

  Valor v(t);
  std::int32_t n32 = 0;
  int e32 = Error([&] { n32 = ComoEntero32(v); });
  EXIGE(e32 == 0 || e32 == ErrTiposIncompatibles || e32 == ErrDesbordamiento);
  if (e == 0 && !m) EXIGE(e32 == ErrTiposIncompatibles);  // not a number: 13
  if (e32 == 0) {
    EXIGE(m);
    // A text read as a 32-bit integer must equal its amount rounded half to even, so "2.5" gives 2
    // and "3.5" gives 4.
    EXIGE(RedondeaPar(*m).diezmilesimas / 10000 == n32);
  }
  EXIGE(ComoTexto(v) == t);
  EXIGE(TextoONulo(v) == t);
  int ef = Error([&] { (void)ComoFecha(v); });
  EXIGE(ef == 0 || ef == ErrTiposIncompatibles);
}

void PruebaEntero(std::int64_t n) {
  Valor v(n);
  std::int32_t n32 = 0;
  int e = Error([&] { n32 = ComoEntero32(v); });
  // cabe tells whether n lies in int32's range; outside it ComoEntero32 may raise only overflow.
  bool cabe = n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
  EXIGE(e == (cabe ? 0 : ErrDesbordamiento));
  if (cabe) EXIGE(n32 == n);
  EXIGE(ComoEntero64(v) == n);
  EXIGE(ComoTexto(v) == std::to_string(n));
  int em = Error([&] { (void)ComoMoneda(v); });
  EXIGE(em == 0 || em == ErrDesbordamiento);
  PruebaRedondeo(Moneda{n});
  Moneda m{n};
  EXIGE(LeeMoneda(TextoPlano(m)) == m);
}

void PruebaNulo() {
  Valor v;
  EXIGE(Error([&] { (void)ComoTexto(v); }) == ErrUsoInvalidoNull);
  EXIGE(Error([&] { (void)ComoEntero32(v); }) == ErrUsoInvalidoNull);
  EXIGE(Error([&] { (void)ComoMoneda(v); }) == ErrUsoInvalidoNull);
  EXIGE(Error([&] { (void)ComoFecha(v); }) == ErrUsoInvalidoNull);
  EXIGE(TextoONulo(v).empty() && EsNuloOCero(v));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The function-local static runs PruebaNulo once per process, on the first input only.
  static bool nulo = (PruebaNulo(), true);
  (void)nulo;
  FuzzedDataProvider in(data, size);
  PruebaEntero(in.ConsumeIntegral<std::int64_t>());
  PruebaTexto(in.ConsumeRemainingBytesAsString());
  return 0;
}
