// The structure of a Jet file, read by our own page and row code: the
// catalog (MSysObjects, a table like any other, whose definition is always
// page 2) and each table's definition. Every count, length and page number
// is checked against the file before it is used; what does not hold throws
// ErrorJet, and no read goes past the file or loops.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ArchivoJet.h"

namespace velorina::jet {

// A table the catalog lists.
struct EntradaCatalogo {
  std::string nombre;
  std::uint32_t definicion = 0;  // its definition's page
  std::uint32_t marcas = 0;
};

// The definition starting at page `pagina` and going on along its
// continuation pages: the row count, the columns (in the order of their
// numbers, as the rows keep them) and the usage map, copied from the row its
// pointer names.
TablaJet LeeDefinicion(const ArchivoJet& archivo, std::uint32_t pagina);

// The tables (objects of type 1) that MSysObjects lists, `objetos` being its
// definition, in the order of its rows.
std::vector<EntradaCatalogo> LeeCatalogo(const ArchivoJet& archivo, const TablaJet& objetos);

// Whether a table is the user's: not one of Access's own (flag 0x80000000 or
// 0x00000002).
bool DeUsuario(const EntradaCatalogo& e);

}  // namespace velorina::jet
