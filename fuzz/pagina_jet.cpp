// The Jet page and row decoders (Jet 4 and Jet 3), and the data file's header.
//
// Input: a count of columns and six bytes for each (type, bit, fixed flag
// with its order, fixed offset, variable entry, size), then the page: its
// first 64 bytes start the page and the rest ends it, as rows sit at a data
// page's end; the same bytes make a page of each version. Any bytes: no
// crash, no read outside the page, only ErrorJet; every column handed back
// lies inside its row, and text comes out as at most three bytes of UTF-8
// per byte read. The same bytes as a file's first page: a form or a
// description, nothing else.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Propiedad.h"
#include "platform/Errores.h"
#include "platform/db/ArchivoDatos.h"
#include "platform/db/jet/PaginaJet.h"
#include "platform/db/jet/PaginaJet3.h"

using namespace velorina::jet;

namespace {

constexpr std::size_t kCabeza = 64;

std::vector<ColumnaJet> Columnas(FuzzedDataProvider& in) {
  std::vector<ColumnaJet> cs(in.ConsumeIntegralInRange<std::size_t>(0, 12));
  for (ColumnaJet& c : cs) {
    c.tipo = in.ConsumeIntegral<std::uint8_t>() % 18;
    c.numero = in.ConsumeIntegral<std::uint8_t>();
    auto f = in.ConsumeIntegral<std::uint8_t>();
    c.fija = (f & 0x80) != 0;
    c.ordenFija = f & 0x7F;
    c.desplazamiento = in.ConsumeIntegral<std::uint8_t>();
    c.variable = in.ConsumeIntegral<std::uint8_t>();
    c.tamano = in.ConsumeIntegral<std::uint8_t>();
  }
  return cs;
}

void Valor(const Decodificador& formato, Bytes d, int tipo) {
  std::string s;
  switch (tipo) {
    case kTexto:
      formato.Texto(d, s);
      EXIGE(s.size() <= 3 * d.size());
      break;
    case kFechaHora: TextoFecha(Doble(d), s); break;
    case kDoble: Doble(d); break;
    case kSimple: Simple(d); break;
    case kGuid: TextoGuid(d, s); break;
    case kMemo: {
      Memo m = MemoDe(d);
      EXIGE(m.enLinea.empty() || (m.enLinea.data() >= d.data() && m.enLinea.data() + m.enLinea.size() <= d.data() + d.size()));
      break;
    }
    default: Entero64(d); break;
  }
}

void Fila(const Decodificador& formato, Bytes fila, bool variables, const std::vector<ColumnaJet>& cs) {
  auto f = formato.NuevaFila();
  f->Abre(fila, variables);
  for (const ColumnaJet& c : cs) {
    f->Bit(c);
    Bytes d;
    if (!f->Campo(c, d)) continue;
    EXIGE(d.data() >= fila.data() && d.data() + d.size() <= fila.data() + fila.size());
    try {
      Valor(formato, d, c.tipo);
    } catch (const ErrorJet&) {
    }
  }
}

// Every row of the page, as one version reads it.
void Pagina(const Decodificador& formato, const std::vector<std::uint8_t>& resto, bool variables,
            const std::vector<ColumnaJet>& cs) {
  const std::size_t tamano = formato.TamanoPagina();
  std::vector<std::uint8_t> pagina(tamano, 0);
  std::size_t cabeza = std::min(kCabeza, resto.size());
  std::copy_n(resto.begin(), cabeza, pagina.begin());
  std::size_t cola = std::min(resto.size() - cabeza, tamano - kCabeza);
  std::copy_n(resto.begin() + static_cast<std::ptrdiff_t>(cabeza), cola, pagina.end() - static_cast<std::ptrdiff_t>(cola));
  Bytes p(pagina);
  try {
    formato.DuenoPaginaDatos(p, 1);
  } catch (const ErrorJet&) {
  }
  int filas = 0;
  try {
    filas = formato.FilasEnPagina(p);
  } catch (const ErrorJet&) {
    return;
  }
  for (int k = 0; k < filas; ++k) {
    try {
      EntradaFila e = formato.Entrada(p, k, k % 2 == 1);
      if (e.borrada) continue;
      EXIGE(e.fila.data() >= p.data() && e.fila.data() + e.fila.size() <= p.data() + p.size());
      if (e.movida) PunteroDe(e.fila);
      else Fila(formato, e.fila, variables, cs);
    } catch (const ErrorJet&) {
    }
  }
}

}  // namespace

void Cabecera(const std::uint8_t* datos, std::size_t n) {
  std::string clave;
  try {
    velorina::FormaDeCabecera(std::string_view(reinterpret_cast<const char*>(datos), n), "f", &clave);
    EXIGE(clave.size() <= 60);
  } catch (const velorina::ErrorEjecucion& e) {
    EXIGE(!e.descripcion().empty());
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
  Cabecera(datos, n);
  FuzzedDataProvider in(datos, n);
  bool variables = in.ConsumeBool();
  std::vector<ColumnaJet> cs = Columnas(in);
  std::vector<std::uint8_t> resto = in.ConsumeRemainingBytes<std::uint8_t>();
  Pagina(Jet4(), resto, variables, cs);
  Pagina(Jet3(1252), resto, variables, cs);
  return 0;
}
