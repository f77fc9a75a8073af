#include "CatalogoJet.h"

#include <algorithm>
#include <set>

#include "../CadenaConexion.h"

namespace velorina::jet {

namespace {

constexpr std::uint8_t kPaginaDefinicion = 0x02;
constexpr std::size_t kCabezaContinuacion = 8;  // type, a byte, two bytes, the next page
constexpr int kMaxColumnas = 255;               // Jet's limit per table
constexpr int kTipoTabla = 1;                   // MSysObjects' Type of a local table
constexpr std::uint8_t kFija = 0x01;
constexpr std::uint8_t kAutonumero = 0x04 | 0x40;  // a long or a replication id
constexpr std::uint8_t kComprimida = 0x01;
constexpr std::uint32_t kDeSistema = 0x80000002;

// A definition's bytes: its first page whole, then each continuation page
// past its head, read only as far as they are asked for.
class Definicion {
 public:
  Definicion(const ArchivoJet& archivo, std::uint32_t pagina)
      : archivo_(archivo), limite_(archivo.NumeroPaginas() * archivo.Formato().TamanoPagina()) {
    Agrega(pagina, 0);
  }

  // Bytes [i, i + n), valid until the next call.
  Bytes Toma(std::uint64_t i, std::uint64_t n) {
    if (n > limite_ || i > limite_ - n) Falla("la definición de una tabla es más larga que el archivo");
    while (bytes_.size() < i + n) Sigue();
    return Bytes(bytes_).subspan(static_cast<std::size_t>(i), static_cast<std::size_t>(n));
  }
  std::uint8_t U8(std::uint64_t i) { return Toma(i, 1)[0]; }
  std::uint16_t U16(std::uint64_t i) { return Le16(Toma(i, 2), 0); }
  std::uint32_t U32(std::uint64_t i) { return Le32(Toma(i, 4), 0); }

 private:
  const ArchivoJet& archivo_;
  std::uint64_t limite_;
  std::vector<std::uint8_t> bytes_;
  std::set<std::uint32_t> leidas_;
  std::uint32_t siguiente_ = 0;

  void Agrega(std::uint32_t n, std::size_t desde) {
    if (!leidas_.insert(n).second)
      Falla("la definición de una tabla vuelve a la página " + std::to_string(n) + ", ya leída");
    Pagina buffer;
    Bytes p = archivo_.Lee(n, buffer);
    if (p[0] != kPaginaDefinicion)
      Falla("la página " + std::to_string(n) + " no es de la definición de una tabla (tipo " + std::to_string(p[0]) +
            ")");
    siguiente_ = Le32(p, 4);
    bytes_.insert(bytes_.end(), p.begin() + static_cast<std::ptrdiff_t>(desde), p.end());
  }

  void Sigue() {
    if (siguiente_ == 0) Falla("la definición de una tabla termina antes de lo que dice");
    Agrega(siguiente_, kCabezaContinuacion);
  }
};

// Each column's entry: its type, number, place in the row, size and flags.
ColumnaJet ColumnaDe(Bytes e, const FormaDefinicion& f) {
  ColumnaJet c;
  c.tipo = e[0];
  c.numero = Le16(e, f.numero);
  c.variable = Le16(e, f.variable);
  const std::uint8_t marcas = e[f.marcas];
  c.fija = (marcas & kFija) != 0;
  c.autonumero = (marcas & kAutonumero) != 0;
  c.comprimida = f.marcasTexto != 0 && (e[f.marcasTexto] & kComprimida) != 0;
  c.desplazamiento = Le16(e, f.fija);
  c.tamano = Le16(e, f.largo);
  // Other types keep their sort order in these two bytes.
  if (c.tipo == kNumerico) {
    c.precision = e[f.precision];
    c.escala = e[f.precision + 1];
  }
  return c;
}

// The row a usage-map pointer names (row in its low byte, page above).
std::vector<std::uint8_t> MapaDe(const ArchivoJet& archivo, std::uint32_t puntero) {
  Pagina buffer;
  Bytes hoja = archivo.Lee(puntero >> 8, buffer);
  Bytes fila = archivo.Formato().Entrada(hoja, static_cast<int>(puntero & 0xFF), true).fila;
  if (fila.empty()) Falla("el mapa de páginas de una tabla está vacío");
  return {fila.begin(), fila.end()};
}

// The column called `nombre` (without regard to ASCII case) of type `tipo`.
const ColumnaJet& ColumnaCatalogo(const TablaJet& objetos, std::string_view nombre, int tipo) {
  auto it = std::find_if(objetos.columnas.begin(), objetos.columnas.end(),
                         [&](const ColumnaJet& c) { return MayusculasAscii(c.nombre) == MayusculasAscii(nombre); });
  if (it == objetos.columnas.end() || it->tipo != tipo)
    Falla("al catálogo le falta la columna " + std::string(nombre));
  return *it;
}

}  // namespace

TablaJet LeeDefinicion(const ArchivoJet& archivo, std::uint32_t pagina) {
  const FormaDefinicion& f = archivo.Formato().Definicion();
  Definicion d(archivo, pagina);
  TablaJet t;
  t.definicion = pagina;
  t.filas = d.U32(f.filas);
  t.variables = d.U16(f.bloque + 3) > 0;
  const int columnas = d.U16(f.bloque + 5);
  const std::uint32_t indices = d.U32(f.bloque + 11);
  const std::uint32_t mapa = d.U32(f.bloque + 15);
  if (columnas > kMaxColumnas)
    Falla("la definición de una tabla dice tener " + std::to_string(columnas) + " columnas");
  // The columns' entries follow the real indexes' ones; then come their names.
  std::uint64_t en = f.columnas + std::uint64_t{indices} * f.indice;
  t.columnas.reserve(static_cast<std::size_t>(columnas));
  for (int k = 0; k < columnas; ++k, en += f.columna) t.columnas.push_back(ColumnaDe(d.Toma(en, f.columna), f));
  for (ColumnaJet& c : t.columnas) {
    const std::uint64_t largo = f.largoNombre == 1 ? d.U8(en) : d.U16(en);
    en += f.largoNombre;
    archivo.Formato().Texto(d.Toma(en, largo), c.nombre);
    en += largo;
  }
  std::stable_sort(t.columnas.begin(), t.columnas.end(),
                   [](const ColumnaJet& a, const ColumnaJet& b) { return a.numero < b.numero; });
  int fijas = 0;
  for (ColumnaJet& c : t.columnas)
    if (c.fija) c.ordenFija = fijas++;
  t.mapa = MapaDe(archivo, mapa);
  return t;
}

std::vector<EntradaCatalogo> LeeCatalogo(const ArchivoJet& archivo, const TablaJet& objetos) {
  const ColumnaJet& id = ColumnaCatalogo(objetos, "Id", kLargo);
  const ColumnaJet& nombre = ColumnaCatalogo(objetos, "Name", kTexto);
  const ColumnaJet& tipo = ColumnaCatalogo(objetos, "Type", kEntero);
  const ColumnaJet& marcas = ColumnaCatalogo(objetos, "Flags", kLargo);
  std::vector<EntradaCatalogo> tablas;
  std::unique_ptr<FilaJet> fila = archivo.Formato().NuevaFila();
  Recorrido filas(archivo, objetos);
  Bytes d;
  while (filas.Siguiente()) {
    fila->Abre(filas.Fila(), objetos.variables);
    if (!fila->Campo(tipo, d) || (Le16(d, 0) & 0x7F) != kTipoTabla) continue;
    EntradaCatalogo e;
    // A Null Id or Flags reads as 0, as a Null Name reads as "".
    if (fila->Campo(id, d)) e.definicion = Le32(d, 0) & 0x00FFFFFF;
    if (fila->Campo(marcas, d)) e.marcas = Le32(d, 0);
    if (fila->Campo(nombre, d)) archivo.Formato().Texto(d, e.nombre);
    tablas.push_back(std::move(e));
  }
  return tablas;
}

bool DeUsuario(const EntradaCatalogo& e) { return (e.marcas & kDeSistema) == 0; }

}  // namespace velorina::jet
