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

void TablaMemoria::Holgada(std::string_view parte, std::string& destino) {
  std::string t = UCase(Trim(parte));
  bool digitos = !t.empty();
  for (char c : t) digitos = digitos && c >= '0' && c <= '9';
  if (digitos) {
    std::size_t ceros = 0;
    while (ceros + 1 < t.size() && t[ceros] == '0') ++ceros;
    t.erase(0, ceros);
  }
  destino += std::to_string(t.size());
  destino += ':';
  destino += t;
}

void TablaMemoria::Carga(Conexion& cnn, const char* sql, std::size_t claves, std::size_t tope) {
  cargada_ = false;
  filas_.clear();
  try {
    Recordset rs;
    rs.Open(sql, cnn);
    const std::size_t columnas = rs.NumeroCampos();
    std::size_t leidas = 0;
    for (bool hay = rs.RecordCount() > 0; hay && !rs.Eof(); rs.MoveNext()) {
      if (++leidas > tope) {
        filas_.clear();
        return;
      }
      holgada_.clear();
      exacta_.clear();
      bool nula = false;
      for (std::size_t i = 0; i < claves && !nula; ++i) {
        const Valor& v = rs.Campo(static_cast<int>(i));
        if (v.EsNulo()) {
          nula = true;  // a Null key equals nothing
          break;
        }
        const std::string t = ComoTexto(v);
        Holgada(t, holgada_);
        exacta_ += std::to_string(t.size()) + ':' + t;
      }
      if (nula) continue;
      Entrada& e = filas_[holgada_];
      if (++e.filas == 1) {
        e.exacta = exacta_;
        for (std::size_t i = claves; i < columnas; ++i) e.valores.push_back(rs.Campo(static_cast<int>(i)));
      } else {
        e.exacta.clear();
        e.valores = {};
      }
    }
    cargada_ = true;
  } catch (const ErrorEjecucion&) {
    filas_.clear();
  } catch (const std::bad_alloc&) {
    filas_.clear();
  }
}

TablaMemoria::Hallazgo TablaMemoria::Busca(std::initializer_list<std::string_view> clave,
                                           const std::vector<Valor>** fila) {
  holgada_.clear();
  exacta_.clear();
  for (std::string_view parte : clave) {
    Holgada(parte, holgada_);
    exacta_ += std::to_string(parte.size());
    exacta_ += ':';
    exacta_ += parte;
  }
  auto it = filas_.find(holgada_);
  if (it == filas_.end()) return Hallazgo::Ninguna;
  if (it->second.filas == 1 && it->second.exacta == exacta_) {
    *fila = &it->second.valores;
    return Hallazgo::Una;
  }
  return Hallazgo::Consulta;
}

bool ZonaClientes::Regla(const std::string& zona, const std::string& subzona) const {
  return (filtro_.subzona && Trim(subzona) == Trim(filtro_.codSubzona)) ||
         (filtro_.zona && Trim(zona) == Trim(filtro_.codZona));
}

void ZonaClientes::Decide(Guardia& g, std::string_view nit, bool& escribe) {
  clave_.assign(Trim(nit));
  if (const bool* visto = memoria_.Busca(clave_)) {
    escribe = *visto;
    return;
  }
  if (!leida_) {
    leida_ = true;
    tabla_.Carga(cnn_, "SELECT NIT_NIT,NIT_CLI,NIT_ZON,NIT_SUB FROM NIT", 1);
  }
  bool limpio = true;
  const std::vector<Valor>* fila = nullptr;
  const auto hallazgo = tabla_.Cargada() ? tabla_.Busca({clave_}, &fila) : TablaMemoria::Hallazgo::Consulta;
  if (hallazgo == TablaMemoria::Hallazgo::Ninguna) {
    escribe = true;
  } else if (hallazgo == TablaMemoria::Hallazgo::Una) {
    // The same steps as on the query's first row: NIT_CLI, NIT_ZON, NIT_SUB.
    std::string zona, subzona;
    Paso(g, limpio, [&] { zona = TextoONulo((*fila)[1]); });
    Paso(g, limpio, [&] { subzona = TextoONulo((*fila)[2]); });
    escribe = Prueba(g, limpio, [&] { return EsNuloOCero((*fila)[0]); }) || Regla(zona, subzona);
  } else {
    Paso(g, limpio, [&] { rs_.Open(kSqlNit, cnn_, {Valor(clave_)}); });
    if (!Prueba(g, limpio, [&] { return rs_.RecordCount() > 0; })) {
      escribe = true;
    } else {
      std::string zona, subzona;
      Paso(g, limpio, [&] { zona = TextoONulo(rs_.Campo("NIT_ZON")); });
      Paso(g, limpio, [&] { subzona = TextoONulo(rs_.Campo("NIT_SUB")); });
      escribe = Prueba(g, limpio, [&] { return EsNuloOCero(rs_.Campo("NIT_CLI")); }) || Regla(zona, subzona);
    }
    rs_.Close();
  }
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
  if (!leida_) {
    leida_ = true;
    tabla_.Carga(cnn_, "SELECT AGE_COD,AGE_NIT,AGE_NOM FROM AGENCIAS", 2);
  }
  bool limpio = true;
  const std::vector<Valor>* fila = nullptr;
  const auto hallazgo = tabla_.Cargada() ? tabla_.Busca({codigo, nit}, &fila) : TablaMemoria::Hallazgo::Consulta;
  if (hallazgo == TablaMemoria::Hallazgo::Una) {
    Paso(g, limpio, [&] { nombre = ComoTexto((*fila)[0]); });
  } else if (hallazgo == TablaMemoria::Hallazgo::Consulta) {
    Paso(g, limpio, [&] { rs_.Open(kSqlAgencia, cnn_, {Valor(codigo), Valor(nit)}); });
    if (Prueba(g, limpio, [&] { return rs_.RecordCount() > 0; }))
      Paso(g, limpio, [&] { nombre = ComoTexto(rs_.Campo("AGE_NOM")); });
    rs_.Close();
  }
  if (limpio) memoria_.Guarda(clave_, nombre);
}

int Columna(Guardia& g, Recordset& rs, std::string_view nombre) {
  int indice = -1;
  g.Paso([&] { indice = rs.Indice(nombre); });
  return indice;
}

}  // namespace velorina::motor
