// The two record builders on any column values (the company as the query
// selects it), every prompt answered Ignore: no crash, only the classic
// conversion errors, and a record never longer than its layout (exactly as
// long when nothing failed; a blank zero-filled field is spaces of its width).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "Propiedad.h"
#include "export/Registros.h"
#include "platform/Errores.h"
#include "platform/Texto.h"
#include "../tests/support/InterlocutorGuion.h"

using namespace velorina;

namespace {

// Text as the providers hand it over: valid UTF-8 (here any byte read as
// Windows-1252; the field helpers' own target covers broken sequences).
std::string Texto(FuzzedDataProvider& in, std::size_t largo) { return DeCp1252(in.ConsumeRandomLengthString(largo)); }

Valor UnValor(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: return Nulo{};
    case 1: return in.ConsumeIntegral<std::int64_t>();
    case 2: {
      int a = in.ConsumeIntegralInRange<int>(1, 9999), m = in.ConsumeIntegralInRange<int>(1, 12);
      return Fecha{a, m, in.ConsumeIntegralInRange<int>(1, DiasDelMes(a, m))};
    }
    case 3: return Moneda{in.ConsumeIntegral<std::int64_t>()};
    case 4: return std::string(in.PickValueInArray({"01", "05", "2026-03-16", "12.3456", "-15", "N", "", "  ", "REC"}));
    default: return Texto(in, 60);
  }
}

bool Aceptable(int numero) {
  return numero == ErrUsoInvalidoNull || numero == ErrTiposIncompatibles || numero == ErrDesbordamiento;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Valor v[9];
  for (Valor& x : v) x = UnValor(in);
  v[0] = std::string(in.ConsumeBool() ? "01" : "05");  // the query selects these companies only
  std::string nit = Texto(in, 20), agencia = Texto(in, 20);
  if (EsBlanco(nit)) nit = "0";

  InterlocutorGuion io;
  io.porDefecto = Respuesta::Ignorar;
  Guardia g(io);
  std::string registro;
  ArmaRegistroContable({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], nit, agencia}, registro, g);
  for (const auto& a : io.avisos) EXIGE(Aceptable(a.numero));
  EXIGE(Largo(registro) <= 120);
  if (io.avisos.empty()) EXIGE(Largo(registro) == 120);

  InterlocutorGuion io2;
  io2.porDefecto = Respuesta::Ignorar;
  Guardia g2(io2);
  Moneda redondeado{};
  std::string linea;
  std::string cliente = Texto(in, 20), codigo = Texto(in, 10), nombre = Texto(in, 20);
  ArmaLineaCredito({v[0], v[1], v[2], v[3], cliente, codigo, nombre}, redondeado, linea, g2);
  for (const auto& a : io2.avisos) EXIGE(Aceptable(a.numero));
  EXIGE(Largo(linea) <= 61);
  if (io2.avisos.empty()) EXIGE(Largo(linea) == 61);
  return 0;
}
