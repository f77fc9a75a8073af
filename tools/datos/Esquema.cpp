/*
 * Describes the tables of the three databases once, with their columns and natural keys, and
 * builds from that list the SQL the writers use: CREATE TABLE for either dialect, the key index,
 * the INSERT with parameters, and the server and file names of each base. Tablas builds the list
 * on its first call and returns the same vector afterwards. Table addresses therefore stay stable,
 * and the writers use them as identities.
 */
#include "Esquema.h"

#include <stdexcept>

namespace velorina::datos {

namespace {

using T = TipoColumna;

// Only texts carry a length; the other shorthands set it to 0.
Columna Txt(const char* n, int largo) { return {n, T::Texto, largo}; }
Columna Ent(const char* n) { return {n, T::Entero, 0}; }
Columna Fec(const char* n) { return {n, T::Fecha, 0}; }
Columna Mon(const char* n) { return {n, T::Moneda, 0}; }

// The keys are those of the Access files' tables that the exports join or
// look up in. MOVIMIENTO, read whole for a period, is left as a plain heap:
// the benchmark times the exports against the shell sorting that table.
std::vector<Tabla> Describe() {
  // The order of columns within a table is the order of row values and INSERT parameters. A table
  // with no key gets an empty clave, and CreaIndice makes no index for it.
  return {
      {"ZONAS", BaseDatos::Par, {Txt("ZON_COD", 10), Txt("ZON_DES", 60)}, {"ZON_COD"}},
      {"SUBZONAS", BaseDatos::Par, {Txt("SBZ_COD", 10), Txt("SBZ_DES", 60), Txt("SBZ_ZON", 10)}, {"SBZ_COD"}},
      {"NIT",
       BaseDatos::Par,
       {Txt("NIT_NIT", 20), Txt("NIT_NOM", 120), Ent("NIT_CLI"), Txt("NIT_ZON", 10), Txt("NIT_SUB", 10)},
       {"NIT_NIT"}},
      {"AGENCIAS", BaseDatos::Par, {Txt("AGE_COD", 10), Txt("AGE_NIT", 20), Txt("AGE_NOM", 80)}, {"AGE_COD", "AGE_NIT"}},
      {"MOVIMIENTO",
       BaseDatos::Con,
       {Txt("MOV_TIP", 5), Ent("MOV_NUM"), Txt("MOV_CIA", 5), Fec("MOV_FEC"), Txt("MOV_CUE", 40),
        Txt("MOV_DOC", 20), Txt("MOV_DET", 250), Txt("MOV_NIT", 20), Mon("MOV_DEB"), Mon("MOV_CRE"),
        Txt("MOV_TDC", 5), Txt("MOV_CDC", 5), Txt("MOV_AGE", 10)}},
      {"EGRESOS",
       BaseDatos::Con,
       {Txt("EGR_TIP", 5), Ent("EGR_NUM"), Txt("EGR_CIA", 5), Txt("EGR_NIT", 20)},
       {"EGR_TIP", "EGR_NUM", "EGR_CIA"}},
      {"RECIBOS",
       BaseDatos::Mov,
       {Ent("REC_NUM"), Txt("REC_TIP", 5), Txt("REC_CIA", 5), Txt("REC_CLI", 20)},
       {"REC_NUM", "REC_TIP", "REC_CIA"}},
      {"NOTAS",
       BaseDatos::Mov,
       {Ent("NOT_NUM"), Txt("NOT_TIP", 5), Txt("NOT_CIA", 5), Txt("NOT_CLI", 20)},
       {"NOT_NUM", "NOT_TIP", "NOT_CIA"}},
      {"FACTURAS",
       BaseDatos::Mov,
       {Txt("FAC_TIP", 5), Ent("FAC_NUM"), Txt("FAC_CIA", 5), Fec("FAC_FEC"), Txt("FAC_CLI", 20),
        Txt("FAC_AGE", 10), Mon("FAC_NET")},
       {"FAC_TIP", "FAC_NUM", "FAC_CIA"}},
      {"INFDOC",
       BaseDatos::Mov,
       {Txt("DOC_TIP", 5), Ent("DOC_NUM"), Txt("DOC_CIA", 5), Ent("DOC_DEV")},
       {"DOC_TIP", "DOC_NUM", "DOC_CIA"}},
  };
}

// In SQLite, CURRENCY is a declared type name that gets numeric affinity; on the server the type
// is NUMERIC(19,4). TEXT is returned only for a value outside the enum.
std::string TipoSql(const Columna& c, Dialecto d) {
  switch (c.tipo) {
    case T::Texto: return "VARCHAR(" + std::to_string(c.largo) + ")";
    case T::Entero: return "INTEGER";
    case T::Fecha: return "DATE";
    case T::Moneda: return d == Dialecto::SQLite ? "CURRENCY" : "NUMERIC(19,4)";
  }
  return "TEXT";
}

// Folds only a to z, so accented letters must match exactly. For example, "zonas" matches "ZONAS".
bool MismoNombre(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

const std::vector<Tabla>& Tablas() {
  // A function-local static: it is built once, even with concurrent first calls, as C++
  // guarantees.
  static const std::vector<Tabla> tablas = Describe();
  return tablas;
}

// A linear search through the ten tables; an unknown name throws std::out_of_range.
const Tabla& TablaDe(std::string_view nombre) {
  for (const Tabla& t : Tablas())
    if (MismoNombre(t.nombre, nombre)) return t;
  throw std::out_of_range("tabla desconocida: " + std::string(nombre));
}

// For example, ZONAS gives CREATE TABLE ZONAS (ZON_COD VARCHAR(10), ZON_DES VARCHAR(60)) in either
// dialect.
std::string CreaTabla(const Tabla& t, Dialecto d) {
  std::string s = "CREATE TABLE ";
  s += t.nombre;
  s += " (";
  for (std::size_t i = 0; i < t.columnas.size(); ++i) {
    if (i) s += ", ";
    s += t.columnas[i].nombre;
    s += ' ';
    s += TipoSql(t.columnas[i], d);
  }
  return s + ")";
}

std::string CreaIndice(const Tabla& t) {
  if (t.clave.empty()) return {};
  // For example, AGENCIAS gives CREATE INDEX IF NOT EXISTS AGENCIAS_CLAVE ON AGENCIAS (AGE_COD,
  // AGE_NIT).
  std::string s = std::string("CREATE INDEX IF NOT EXISTS ") + t.nombre + "_CLAVE ON " + t.nombre + " (";
  for (std::size_t i = 0; i < t.clave.size(); ++i) {
    if (i) s += ", ";
    s += t.clave[i];
  }
  return s + ")";
}

// For example, ZONAS gives INSERT INTO ZONAS (ZON_COD,ZON_DES) VALUES (?,?), with one ? per
// column, in order.
std::string InsertaFila(const Tabla& t) {
  std::string s = "INSERT INTO ";
  s += t.nombre;
  s += " (";
  std::string marcas;
  for (std::size_t i = 0; i < t.columnas.size(); ++i) {
    if (i) {
      s += ',';
      marcas += ',';
    }
    s += t.columnas[i].nombre;
    marcas += '?';
  }
  return s + ") VALUES (" + marcas + ")";
}

std::string NombreServidor(BaseDatos b) {
  switch (b) {
    case BaseDatos::Par: return "dbpar";
    case BaseDatos::Con: return "dbcon";
    case BaseDatos::Mov: return "dbmov";
  }
  // An empty name is returned only for a value outside the enum.
  return {};
}

std::string NombreArchivo(BaseDatos b, int anio) {
  if (b == BaseDatos::Par) return "dbpar.mdb";
  // Only the year's last two digits count, kept in 0..99 even for a negative year. For example,
  // 2024 gives dbcon24.mdb, 2005 gives 05, and -1 gives (-1 + 100) % 100 = 99.
  int aa = ((anio % 100) + 100) % 100;
  std::string yy = (aa < 10 ? "0" : "") + std::to_string(aa);
  return NombreServidor(b) + yy + ".mdb";
}

}  // namespace velorina::datos
