// Reading a date field's text and the date formats.
//
// Checked against the standard library's calendar, not against our own
// tables: whatever is read is a real day, and a real day survives
// format -> read.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "Propiedad.h"
#include "platform/Fecha.h"

using namespace velorina;

namespace {

bool EsDiaReal(int a, int m, int d) {
  if (a < 1 || a > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  return std::chrono::year_month_day{std::chrono::year{a}, std::chrono::month{static_cast<unsigned>(m)},
                                     std::chrono::day{static_cast<unsigned>(d)}}
      .ok();
}

void PruebaTexto(std::string_view t) {
  if (auto f = LeeFechaDDMMAAAA(t)) {
    EXIGE(EsDiaReal(f->anio, f->mes, f->dia));
    EXIGE(FormatoDD_MM_AAAA(*f) == t);  // every digit typed: nothing else reads
  }
  if (auto f = LeeFechaISO(t)) {
    EXIGE(EsDiaReal(f->anio, f->mes, f->dia));
    std::string iso = FormatoAAAAMMDD(*f);
    EXIGE(t.substr(0, 4) == iso.substr(0, 4) && t.substr(5, 2) == iso.substr(4, 2) &&
          t.substr(8, 2) == iso.substr(6, 2));
  }
}

void PruebaDia(int a, int m, int d) {
  Fecha f{a, m, d};
  bool real = EsDiaReal(a, m, d);
  EXIGE(EsFechaValida(a, m, d) == real);
  if (!real) {
    if (a >= 0 && a <= 9999 && m >= 0 && m <= 99 && d >= 0 && d <= 99)
      EXIGE(!LeeFechaDDMMAAAA(FormatoDD_MM_AAAA(f)));
    return;
  }
  auto leida = LeeFechaDDMMAAAA(FormatoDD_MM_AAAA(f));
  EXIGE(leida && *leida == f);
  EXIGE(FormatoAAAAMMDD(f).size() == 8 && FormatoMM_DD_AAAA(f).size() == 10 && FormatoAA(f).size() == 2);
  EXIGE(FormatoAA(f) == FormatoAAAAMMDD(f).substr(2, 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  int a = in.ConsumeIntegralInRange<int>(-20, 10020);
  int m = in.ConsumeIntegralInRange<int>(-2, 14);
  int d = in.ConsumeIntegralInRange<int>(-2, 33);
  PruebaDia(a, m, d);
  PruebaTexto(in.ConsumeRemainingBytesAsString());
  return 0;
}
