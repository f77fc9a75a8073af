/*
 * Builds the names, connection strings and date conditions of a run's databases, choosing the
 * Access-file or the server form through EsJet(cfg), and opens each database through
 * Imprescindible, taking over a connection opened ahead when its string matches.
 */
#include "Bases.h"

#include "Medida.h"

namespace velorina {

std::string CadenaParametros(const MdMovi& cfg) { return ArmaConexion(cfg, EsJet(cfg) ? "dbpar.mdb" : "dbpar"); }

}  // namespace velorina

namespace velorina::motor {

std::string NombreBase(const MdMovi& cfg, std::string_view base, const Fecha& FecIni) {
  std::string nombre(base);
  // On Access files the year of the first day picks the file, so a range that crosses into later
  // years still opens only that first year's database.
  if (EsJet(cfg)) nombre += FormatoAA(FecIni) + ".mdb";
  return nombre;
}

std::string CondicionFecha(const MdMovi& cfg, const Fecha& FecIni, const Fecha& FecFin) {
  if (EsJet(cfg)) {
    if (FecIni == FecFin) return "=#" + FormatoMM_DD_AAAA(FecIni) + "#";
    return " BETWEEN #" + FormatoMM_DD_AAAA(FecIni) + "# AND #" + FormatoMM_DD_AAAA(FecFin) + "#";
  }
  if (FecIni == FecFin) return "='" + FormatoAAAAMMDD(FecIni) + "'";
  return " BETWEEN '" + FormatoAAAAMMDD(FecIni) + "' AND '" + FormatoAAAAMMDD(FecFin) + "'";
}

std::string AniosSinLeer(const MdMovi& cfg, const Fecha& FecIni, const Fecha& FecFin) {
  // Empty on a server or when the range stays in one year; for example, years 2026 to 2028 give
  // "2027 a 2028", and 2026 to 2027 give just "2027".
  if (!EsJet(cfg) || FecFin.anio <= FecIni.anio) return {};
  std::string anios = std::to_string(FecIni.anio + 1);
  if (FecFin.anio > FecIni.anio + 1) anios += " a " + std::to_string(FecFin.anio);
  return "no se leyeron los movimientos de " + anios + " (con archivos de Access solo se leen los de " +
         std::to_string(FecIni.anio) + ")";
}

void AbreBase(Guardia& g, Conexion& cnn, const MdMovi& cfg, const std::string& nombre, ConexionPrevia* previa) {
  Imprescindible(g, [&] {
    std::string cadena = ArmaConexion(cfg, nombre);
    // The connection opened ahead is reused only while it is still open and was built from the
    // identical string; cnn is closed before it takes that connection over.
    if (previa && previa->cnn.Abierta() && previa->cadena == cadena) {
      cnn.Close();
      cnn.Toma(previa->cnn);
      return;
    }
    cnn.Open(cadena);
  });
}

}  // namespace velorina::motor
