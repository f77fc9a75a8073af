// The databases a run reads: their names by year, the date condition of
// their queries, what a range beyond the first year leaves unread, and how
// they are opened (the parameters database by the one rule both front ends
// follow).
#pragma once

#include <string>
#include <string_view>

#include "../platform/Aviso.h"
#include "../platform/Fecha.h"
#include "../platform/db/Conexion.h"
#include "../settings/MdMovi.h"

namespace velorina {

// A connection opened ahead by the caller (while it opened CnnPar, so that
// the two logins overlap): the run takes it when it opens the database of
// the same connection string, and opens its own otherwise.
struct ConexionPrevia {
  std::string cadena;
  Conexion cnn;
};

// The connection string of the parameters database: "dbpar.mdb" in the data
// directory, "dbpar" on a server.
std::string CadenaParametros(const MdMovi& cfg);

}  // namespace velorina

namespace velorina::motor {

// "dbcon" + yy + ".mdb" on Access files (yy of the first day), "dbcon" on a server.
std::string NombreBase(const MdMovi& cfg, std::string_view base, const Fecha& FecIni);

// The date condition after "MOV_FEC"/"FAC_FEC": an equality for one day,
// otherwise an inclusive BETWEEN; Access literals #mm-dd-yyyy#, server 'yyyymmdd'.
std::string CondicionFecha(const MdMovi& cfg, const Fecha& FecIni, const Fecha& FecFin);

// On Access files a range that reaches into a later year reads only the
// first year's files: the words that say which movements were not read
// ("no se leyeron los movimientos de 2027 ..."); empty otherwise.
std::string AniosSinLeer(const MdMovi& cfg, const Fecha& FecIni, const Fecha& FecFin);

// Opens a database of the run: empty user and password, as the windows do.
// A connection opened ahead for the same database is taken instead. A
// connection that does not open, skipped, ends the run as not written.
void AbreBase(Guardia& g, Conexion& cnn, const MdMovi& cfg, const std::string& nombre,
              ConexionPrevia* previa = nullptr);

}  // namespace velorina::motor
