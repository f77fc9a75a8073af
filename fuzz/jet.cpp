// The Jet SQL translation of the Access-file stand-in.
//
// Any bytes: no crash, no hang, and SQL with neither "#" nor "+" comes back
// as it was. Built SQL (plain words, quoted text holding anything, the
// exports' date literals, "+" after quoted text): the exact SQLite form, so
// no date literal is left and nothing inside quotes changes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "Propiedad.h"
#include "platform/Fecha.h"
#include "platform/db/sqlite/TraduceJet.h"

using namespace velorina;

namespace {

void PruebaLibre(std::string_view sql) {
  std::string r = TraduceSqlJet(sql);
  if (sql.find_first_of("#+") == std::string_view::npos) EXIGE(r == sql);
  EXIGE(r.size() <= 2 * sql.size() + 8);
}

std::string Plano(FuzzedDataProvider& in) {
  static constexpr std::string_view kLetras = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789 ,=()<>.*-\t";
  std::string s;
  int n = in.ConsumeIntegralInRange<int>(1, 12);
  for (int k = 0; k < n; ++k) s += kLetras[in.ConsumeIntegralInRange<std::size_t>(0, kLetras.size() - 1)];
  return s;
}

// Quoted text: anything but the quote itself, which goes in doubled.
std::string Citado(FuzzedDataProvider& in, char comilla) {
  std::string dentro = in.ConsumeRandomLengthString(24);
  std::string s(1, comilla);
  for (char c : dentro) {
    s += c;
    if (c == comilla) s += c;
  }
  return s + comilla;
}

void PruebaArmada(FuzzedDataProvider& in) {
  std::string sql, esperado;
  bool trasTexto = false;
  int piezas = in.ConsumeIntegralInRange<int>(1, 16);
  for (int k = 0; k < piezas && in.remaining_bytes(); ++k) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
      case 0: {
        std::string p = Plano(in);
        sql += p;
        esperado += p;
        trasTexto = false;
        break;
      }
      case 1: {
        std::string p = Citado(in, in.ConsumeBool() ? '\'' : '"');
        sql += p;
        esperado += p;
        trasTexto = true;
        break;
      }
      case 2: {
        Fecha f{in.ConsumeIntegralInRange<int>(1, 9999), in.ConsumeIntegralInRange<int>(1, 12), 1};
        f.dia = in.ConsumeIntegralInRange<int>(1, DiasDelMes(f.anio, f.mes));
        std::string iso = FormatoAAAAMMDD(f);
        sql += " BETWEEN #" + FormatoMM_DD_AAAA(f) + "#";
        esperado += " BETWEEN '" + iso.substr(0, 4) + "-" + iso.substr(4, 2) + "-" + iso.substr(6, 2) + "'";
        trasTexto = false;
        break;
      }
      case 3:
        if (trasTexto) {
          std::string blancos(in.ConsumeIntegralInRange<int>(0, 2), ' ');
          sql += blancos + "+";
          esperado += blancos + "||";
          trasTexto = false;
        }
        break;
    }
  }
  std::string r = TraduceSqlJet(sql);
  if (r != esperado) std::fprintf(stderr, "SQL:      %s\nsale:     %s\nesperado: %s\n", sql.c_str(), r.c_str(), esperado.c_str());
  EXIGE(r == esperado);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PruebaLibre(std::string_view(reinterpret_cast<const char*>(data), size));
  FuzzedDataProvider in(data, size);
  PruebaArmada(in);
  return 0;
}
