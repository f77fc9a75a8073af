// The tables of the three source databases, described once; the DDL for
// the SQLite files and for the PostgreSQL test server comes from here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velorina::datos {

enum class BaseDatos { Par, Con, Mov };
inline constexpr BaseDatos TodasLasBases[] = {BaseDatos::Par, BaseDatos::Con, BaseDatos::Mov};

enum class TipoColumna { Texto, Entero, Fecha, Moneda };

struct Columna {
  const char* nombre;
  TipoColumna tipo;
  int largo = 0;  // texts only
};

struct Tabla {
  const char* nombre;
  BaseDatos base;
  std::vector<Columna> columnas;
  std::vector<const char*> clave = {};  // the natural key; none for MOVIMIENTO
};

enum class Dialecto { SQLite, PostgreSQL };

const std::vector<Tabla>& Tablas();
// The table by name, without regard to case; throws std::out_of_range.
const Tabla& TablaDe(std::string_view nombre);

// "CREATE TABLE ..." for the dialect. Texts are VARCHAR so trailing blanks
// are the data's own; currency has four decimals.
std::string CreaTabla(const Tabla& t, Dialecto d);
// "CREATE INDEX IF NOT EXISTS t_CLAVE ON t (k1,...)" for a table with a key,
// else empty. Not unique: test fixtures may repeat a key. Run after the rows
// are loaded.
std::string CreaIndice(const Tabla& t);
// "INSERT INTO t (c1,...) VALUES (?,...)"
std::string InsertaFila(const Tabla& t);

// Server database name: "dbpar", "dbcon", "dbmov".
std::string NombreServidor(BaseDatos b);
// File in a data directory: "dbpar.mdb", "dbcon" + yy + ".mdb", "dbmov" + yy + ".mdb".
std::string NombreArchivo(BaseDatos b, int anio);

}  // namespace velorina::datos
