#include "Motor.h"

#include <filesystem>
#include <system_error>

#include "../platform/Errores.h"
#include "../platform/Texto.h"

namespace velorina::motor {

namespace {

// A test under the prompt that also tells whether it ran cleanly, so that an
// answer reached through an ignored error is never kept for the run.
template <class F>
bool Prueba(Guardia& g, bool& limpio, F&& condicion) {
  bool resultado = true;
  if (!g.Paso([&] { resultado = static_cast<bool>(condicion()); })) limpio = false;
  return resultado;
}

template <class F>
void Paso(Guardia& g, bool& limpio, F&& paso) {
  if (!g.Paso(std::forward<F>(paso))) limpio = false;
}

constexpr const char* kSqlNit = "SELECT NIT_NOM,NIT_CLI,NIT_ZON,NIT_SUB FROM NIT WHERE NIT_NIT=?";
constexpr const char* kSqlAgencia = "SELECT AGE_NOM FROM AGENCIAS WHERE AGE_COD=? AND AGE_NIT=?";

}  // namespace

std::string NombreBase(const MdMovi& cfg, std::string_view base, const Fecha& FecIni) {
  std::string nombre(base);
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

bool PuedeReemplazar(Guardia& g, const std::string& titulo, const std::string& ruta) {
  bool existe = false;
  g.Paso([&] {
    std::error_code ec;
    existe = std::filesystem::exists(std::filesystem::path(ruta), ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
      throw ErrorDeArchivo(ec.value());
  });
  if (!existe) return true;
  return g.interlocutor().PreguntaSiNo(titulo,
                                       "El archivo '" + ruta + "' existe !" + "\r\n" + " ¿ Desea reemplazarlo ?");
}

void AbreBase(Guardia& g, Conexion& cnn, const MdMovi& cfg, const std::string& nombre) {
  g.Paso([&] { cnn.Open(ArmaConexion(cfg, nombre)); });
}

std::string_view VistaTexto(const Valor& v, std::string& auxiliar) {
  if (const std::string* s = v.Texto()) return *s;
  auxiliar.clear();
  AgregaTexto(v, auxiliar);
  return auxiliar;
}

void ZonaClientes::Decide(Guardia& g, std::string_view nit, bool& escribe) {
  clave_.assign(Trim(nit));
  if (const bool* visto = memoria_.Busca(clave_)) {
    escribe = *visto;
    return;
  }
  bool limpio = true;
  Paso(g, limpio, [&] { rs_.Open(kSqlNit, cnn_, {Valor(clave_)}); });
  if (!Prueba(g, limpio, [&] { return rs_.RecordCount() > 0; })) {
    escribe = true;
  } else {
    std::string zona, subzona;
    Paso(g, limpio, [&] { zona = TextoONulo(rs_.Campo("NIT_ZON")); });
    Paso(g, limpio, [&] { subzona = TextoONulo(rs_.Campo("NIT_SUB")); });
    if (Prueba(g, limpio, [&] { return EsNuloOCero(rs_.Campo("NIT_CLI")); })) {
      escribe = true;
    } else {
      escribe = (filtro_.subzona && Trim(subzona) == Trim(filtro_.codSubzona)) ||
                (filtro_.zona && Trim(zona) == Trim(filtro_.codZona));
    }
  }
  rs_.Close();
  if (limpio) memoria_.Guarda(clave_, escribe);
}

void Agencias::Nombre(Guardia& g, const std::string& codigo, const std::string& nit, std::string& nombre) {
  clave_.clear();
  clave_ += std::to_string(codigo.size());
  clave_ += ':';
  clave_ += codigo;
  clave_ += nit;
  if (const std::string* visto = memoria_.Busca(clave_)) {
    nombre = *visto;
    return;
  }
  bool limpio = true;
  Paso(g, limpio, [&] { rs_.Open(kSqlAgencia, cnn_, {Valor(codigo), Valor(nit)}); });
  if (Prueba(g, limpio, [&] { return rs_.RecordCount() > 0; }))
    Paso(g, limpio, [&] { nombre = ComoTexto(rs_.Campo("AGE_NOM")); });
  rs_.Close();
  if (limpio) memoria_.Guarda(clave_, nombre);
}

int Columna(Guardia& g, Recordset& rs, std::string_view nombre) {
  int indice = -1;
  g.Paso([&] { indice = rs.Indice(nombre); });
  return indice;
}

}  // namespace velorina::motor
