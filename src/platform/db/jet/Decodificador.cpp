/*
 * Decodes what every Jet version shares: a fixed column's bytes, a data page's owner, its row
 * count and one row-table entry. Entrada bounds its slot with FilasEnPagina, so a row table that
 * overflows its page fails first, and each fault throws through Falla rather than reading past the
 * page.
 */
#include "Decodificador.h"

namespace velorina::jet {

namespace {

// A row-table entry keeps its flags in the top bits and its row's offset in the low 13.
constexpr std::uint16_t kBorrada = 0x8000;
constexpr std::uint16_t kMovida = 0x4000;
constexpr std::uint16_t kDesplazamiento = 0x1FFF;

}  // namespace

bool FilaJet::CampoFijo(const ColumnaJet& c, std::size_t cabecera, Bytes& datos) const {
  // A row written before this fixed column was added holds fewer fixed columns, so the column
  // reads as absent.
  if (c.ordenFija >= columnas_ - variables_) return false;
  auto inicio = cabecera + static_cast<std::size_t>(c.desplazamiento);
  auto n = static_cast<std::size_t>(c.tamano);
  // Comparing `n` with the room left avoids overflow in `inicio + n`.
  if (inicio > finFijas_ || n > finFijas_ - inicio) Falla("una columna fija se sale de su registro");
  datos = fila_.subspan(inicio, n);
  return true;
}

std::uint32_t Decodificador::DuenoPaginaDatos(Bytes pagina, std::uint32_t numero) const {
  if (pagina.size() != pagina_ || pagina[0] != kPaginaDatos)
    Falla("la página " + std::to_string(numero) + " no es una página de datos (tipo " +
          std::to_string(pagina.empty() ? -1 : pagina[0]) + ")");
  return Le32(pagina, 4);
}

int Decodificador::FilasEnPagina(Bytes pagina) const {
  std::size_t n = Le16(pagina, cuentaFilas_);
  // The count is followed by `n` two-byte entries, all of which must fit in the page.
  if (cuentaFilas_ + 2 + 2 * n > pagina.size()) Falla("la tabla de registros de una página se sale de ella");
  return static_cast<int>(n);
}

EntradaFila Decodificador::Entrada(Bytes pagina, int fila, bool destino) const {
  auto i = static_cast<std::size_t>(fila);
  if (fila < 0 || fila >= FilasEnPagina(pagina)) Falla("un registro no está en la tabla de su página");
  const std::size_t inicioFilas = cuentaFilas_ + 2;
  std::uint16_t crudo = Le16(pagina, inicioFilas + 2 * i);
  EntradaFila e;
  e.borrada = (crudo & kBorrada) != 0;
  e.movida = (crudo & kMovida) != 0;
  // A deleted slot keeps an empty `fila` unless it is a moved row's target.
  if (e.borrada && !destino) return e;
  if (destino) e.borrada = false;
  std::size_t inicio = crudo & kDesplazamiento;
  // Rows are packed down from the page's end, so row `i` ends where row `i - 1` begins; for
  // example, row 0 at 0x0F00 on a 4096-byte page spans 256 bytes.
  std::size_t fin = i == 0 ? pagina.size() : (Le16(pagina, inicioFilas + 2 * (i - 1)) & kDesplazamiento);
  std::size_t cabeza = inicioFilas + 2 * static_cast<std::size_t>(Le16(pagina, cuentaFilas_));
  // A start before `cabeza` would lie inside the row table itself.
  if (inicio < cabeza || inicio > fin || fin > pagina.size())
    Falla("el registro " + std::to_string(fila) + " de una página apunta fuera de ella");
  e.fila = pagina.subspan(inicio, fin - inicio);
  return e;
}

}  // namespace velorina::jet
