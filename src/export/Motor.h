// What the two export engines share: database names by year, the date
// condition, the overwrite question, the client's zone and the agency names.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "../platform/Aviso.h"
#include "../platform/Fecha.h"
#include "../platform/Valor.h"
#include "../platform/db/Conexion.h"
#include "../settings/MdMovi.h"
#include "Exportadores.h"

namespace velorina::motor {

// "dbcon" + yy + ".mdb" on Access files (yy of the first day), "dbcon" on a server.
std::string NombreBase(const MdMovi& cfg, std::string_view base, const Fecha& FecIni);

// The date condition after "MOV_FEC"/"FAC_FEC": an equality for one day,
// otherwise an inclusive BETWEEN; Access literals #mm-dd-yyyy#, server 'yyyymmdd'.
std::string CondicionFecha(const MdMovi& cfg, const Fecha& FecIni, const Fecha& FecFin);

// Before a file is replaced the user is asked. True when the run may go on
// (no file there, or Yes).
bool PuedeReemplazar(Guardia& g, const std::string& titulo, const std::string& ruta);

// Opens a database of the run: empty user and password, as the windows do.
void AbreBase(Guardia& g, Conexion& cnn, const MdMovi& cfg, const std::string& nombre);

// Text of a column value without a copy when it already is text. Null and
// unreadable values raise as ComoTexto does.
std::string_view VistaTexto(const Valor& v, std::string& auxiliar);

// Answers of one look-up query kept for the run: the run sees the parameters
// database as it was when it started, so a repeated key gets the same answer
// without a round trip. Bounded: when full it starts afresh.
template <class V>
class Memoria {
 public:
  explicit Memoria(std::size_t tope = 1u << 16) : tope_(tope) {}
  const V* Busca(const std::string& clave) const {
    auto it = mapa_.find(clave);
    return it == mapa_.end() ? nullptr : &it->second;
  }
  void Guarda(const std::string& clave, V valor) {
    if (mapa_.size() >= tope_) mapa_.clear();
    mapa_.insert_or_assign(clave, std::move(valor));
  }

 private:
  std::size_t tope_;
  std::unordered_map<std::string, V> mapa_;
};

// A parameter table read once per run, so that most look-ups need no query.
// Keys are compared loosely (case, blanks and leading zeros of digits set
// aside), which every engine's equality is at least as strict as: a key with
// no loose match has no row; one byte-equal to the only row of its loose key
// has exactly that row; anything else is left to the real query. Tables
// above `tope` rows are not kept.
class TablaMemoria {
 public:
  enum class Hallazgo { Ninguna, Una, Consulta };

  // Reads `sql` (its first `claves` columns are the key). Any failure just
  // leaves the table unused.
  void Carga(Conexion& cnn, const char* sql, std::size_t claves, std::size_t tope = 100000);
  bool Cargada() const { return cargada_; }
  // With Una, `fila` points at the row's other columns.
  Hallazgo Busca(std::initializer_list<std::string_view> clave, const std::vector<Valor>** fila);

 private:
  struct Entrada {
    int filas = 0;
    std::string exacta;  // the key as stored, parts joined
    std::vector<Valor> valores;
  };
  static void Holgada(std::string_view parte, std::string& destino);

  bool cargada_ = false;
  std::unordered_map<std::string, Entrada> filas_;
  std::string holgada_, exacta_;
};

// The zone rule for a client NIT, through NIT on CnnPar: a client without a
// record, or with NIT_CLI 0 or Null, passes; any other passes when its
// sub-zone matches a ticked sub-zone box or its zone a ticked zone box.
class ZonaClientes {
 public:
  ZonaClientes(Conexion& CnnPar, const FiltroZona& filtro) : cnn_(CnnPar), filtro_(filtro) {}
  bool Activo() const { return filtro_.zona || filtro_.subzona; }
  // `escribe` keeps its value for a step that failed and was ignored.
  void Decide(Guardia& g, std::string_view nit, bool& escribe);

 private:
  bool Regla(const std::string& zona, const std::string& subzona) const;

  Conexion& cnn_;
  const FiltroZona& filtro_;
  Recordset rs_;
  Memoria<bool> memoria_;
  TablaMemoria tabla_;
  bool leida_ = false;
  std::string clave_;
};

// AGE_NOM of the first AGENCIAS row for an agency code and a NIT, both as
// read; empty when none.
class Agencias {
 public:
  explicit Agencias(Conexion& CnnPar) : cnn_(CnnPar) {}
  // `nombre` keeps its value for a step that failed and was ignored.
  void Nombre(Guardia& g, const std::string& codigo, const std::string& nit, std::string& nombre);

 private:
  Conexion& cnn_;
  Recordset rs_;
  Memoria<std::string> memoria_;
  TablaMemoria tabla_;
  bool leida_ = false;
  std::string clave_;
};

// Column position of a query, looked up once; -1 when the step was ignored
// (reading at -1 then raises the recordset's own error).
int Columna(Guardia& g, Recordset& rs, std::string_view nombre);

}  // namespace velorina::motor
