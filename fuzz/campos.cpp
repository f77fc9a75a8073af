// The field helpers on any text, width and fill.
//
// Input: the width (16-bit signed, as the callers' widths), the fill, then
// the text.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "export/Campos.h"
#include "platform/Errores.h"
#include "platform/Texto.h"
#include "Propiedad.h"

using namespace velorina;

namespace {

// Runs f; true when it raised error 5, false when it returned.
template <class F>
bool DaError5(F&& f) {
  try {
    f();
    return false;
  } catch (const ErrorEjecucion& e) {
    EXIGE(e.numero() == ErrLlamadaInvalida);
    return true;
  }
}

void PruebaAjustaDer(std::string_view texto, int ancho) {
  std::string r;
  bool error = DaError5([&] { r = AjustaDer(texto, ancho); });
  EXIGE(error == (ancho < 0));
  if (error) return;
  auto n = static_cast<std::size_t>(ancho);
  EXIGE(Largo(r) == n);
  std::string_view corte = Izquierda(texto, n);
  EXIGE(r.compare(0, corte.size(), corte) == 0);
  EXIGE(r.find_first_not_of(' ', corte.size()) == std::string::npos);

  // The appending form leaves what was there and adds the same.
  std::string d = "prefijo";
  AgregaAjustaDer(texto, ancho, d);
  EXIGE(d == "prefijo" + r);
}

void PruebaRellenaIzq(std::string_view texto, int ancho, std::string_view relleno) {
  std::string r;
  bool error = DaError5([&] { r = RellenaIzq(texto, ancho, relleno); });
  if (EsBlanco(texto)) {
    EXIGE(error == (ancho < 0));
    EXIGE(error || r == std::string(static_cast<std::size_t>(ancho), ' '));
    return;
  }
  EXIGE(error == (ancho < 0 || EsBlanco(relleno)));
  std::string d = "prefijo";
  bool errorAgrega = DaError5([&] { AgregaRellenaIzq(texto, ancho, relleno, d); });
  EXIGE(errorAgrega == error);
  if (error) {
    EXIGE(d == "prefijo");  // untouched on an error
    return;
  }
  EXIGE(d == "prefijo" + r);
  auto n = static_cast<std::size_t>(ancho);
  std::string_view corte = Izquierda(texto, n);
  std::size_t largoCorte = Largo(corte);
  std::size_t relleno30 = std::min<std::size_t>(n - largoCorte, 30);
  // Never longer than the width; shorter only past 30 fill characters.
  EXIGE(Largo(r) == largoCorte + relleno30);
  EXIGE(Largo(r) <= std::max<std::size_t>(n, largoCorte));
  EXIGE(r.size() >= corte.size() && r.compare(r.size() - corte.size(), corte.size(), corte) == 0);
  std::string_view fill = Izquierda(Trim(relleno), 1);
  std::string_view delante(r.data(), r.size() - corte.size());
  EXIGE(Largo(delante) == relleno30);
  for (std::size_t p = 0; p < delante.size(); p += fill.size())
    EXIGE(delante.substr(p, fill.size()) == fill);
}

void PruebaSeparaDec(std::string_view v) {
  PartesDecimales p = SeparaDec(v);
  PartesDecimalesVista pv = SeparaDecVista(v);
  EXIGE(p.ParteEntera == pv.ParteEntera && p.ParteDecimal == pv.ParteDecimal);
  EXIGE(Largo(p.ParteDecimal) <= 2);
  if (EsBlanco(v)) {
    EXIGE(p.ParteEntera == "0" && p.ParteDecimal == "0");
    return;
  }
  std::size_t sep = v.find('.');
  if (sep == std::string_view::npos) sep = v.find(',');
  if (sep == std::string_view::npos) {
    EXIGE(p.ParteEntera == v && p.ParteDecimal == "0");
    return;
  }
  EXIGE(p.ParteEntera == v.substr(0, sep));
  EXIGE(p.ParteDecimal == Izquierda(v.substr(sep + 1), 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // Mostly the widths in use; any 16-bit width now and then.
  int ancho = in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(-3, 64) : in.ConsumeIntegral<std::int16_t>();
  static constexpr const char* kRellenos[] = {"0", " 0 ", "", "   ", "x", "ñ", "\xff", "ab"};
  std::string_view relleno = kRellenos[in.ConsumeIntegralInRange<int>(0, 7)];
  std::string texto = in.ConsumeRemainingBytesAsString();

  PruebaAjustaDer(texto, ancho);
  PruebaRellenaIzq(texto, ancho, relleno);
  PruebaSeparaDec(texto);
  return 0;
}
