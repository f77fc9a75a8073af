// The look-ups of a run, one row per key: a receipt's or note's client, a
// client's zone, an agency's name. Each answers from its table read ahead,
// then from what the run already asked, then from its query.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "../platform/Aviso.h"
#include "../platform/db/Conexion.h"
#include "Checas.h"
#include "TablaMemoria.h"

namespace velorina::motor {

// Answers of one look-up query kept for the run: the run sees the parameters
// database as it was when it started, so a repeated key gets the same answer
// without a round trip. Bounded: when full it starts afresh.
template <class V>
class Memoria {
 public:
  explicit Memoria(std::size_t tope = 1u << 15) : tope_(tope) {}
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

// One look-up with its table and its kept answers. The table answers every
// key it can settle; a key it leaves to the query gets an answer kept from an
// earlier query of the run, or the query's, kept when it ran cleanly (an
// answer reached through an ignored error is never kept).
template <class V>
class Busqueda {
 public:
  // Without `recuerda` the query's answers are not kept.
  explicit Busqueda(bool recuerda = true) : recuerda_(recuerda) {}
  TablaMemoria& tabla() { return tabla_; }

  // `ninguna(valor)`: the table has no row of the key; `una(dato, valor)`:
  // its one row; `memo()`: the key of the kept answers, asked only when the
  // table could not settle it; `consulta(limpio, valor)`: the query.
  template <class Ninguna, class Una, class Memo, class Consulta>
  void Busca(std::initializer_list<std::string_view> clave, V& valor, Ninguna&& ninguna, Una&& una, Memo&& memo,
             Consulta&& consulta) {
    if (tabla_.Cargada()) {
      TablaMemoria::Dato dato;
      switch (tabla_.Busca(clave, dato)) {
        case TablaMemoria::Hallazgo::Ninguna: ninguna(valor); return;
        case TablaMemoria::Hallazgo::Una: una(dato, valor); return;
        case TablaMemoria::Hallazgo::Consulta: break;
      }
    }
    const std::string* clavePropia = nullptr;
    if (recuerda_) {
      clavePropia = &memo();
      if (const V* visto = memoria_.Busca(*clavePropia)) {
        valor = *visto;
        return;
      }
    }
    bool limpio = true;
    consulta(limpio, valor);
    if (clavePropia && limpio) memoria_.Guarda(*clavePropia, valor);
  }

 private:
  bool recuerda_;
  TablaMemoria tabla_;
  Memoria<V> memoria_;
};

// The client of a receipt (RECIBOS) or a note (NOTAS) on the movements
// database: NITCLIE of the first row, or unchanged when there is none.
class Documentos {
 public:
  explicit Documentos(Conexion& cnnMov) : cnn_(cnnMov) {}
  // Reads the receipts and notes tables (once).
  void Prepara();
  // `cliente` keeps its value for a step that failed and was ignored; a query that does not
  // open ends the run (Imprescindible).
  void Cliente(Guardia& g, bool recibo, std::int32_t numero, const std::string& tipo, std::string_view compania,
               std::string& cliente);

 private:
  Conexion& cnn_;
  Recordset rs_;
  // A receipt or note is met once per voucher: nothing to keep.
  Busqueda<std::string> recibos_{false}, notas_{false};
  bool leidos_ = false;
  std::string numero_;
};

// The zone rule for a client NIT, through NIT on CnnPar: a client without a
// record, or with NIT_CLI 0 or Null, passes; any other passes when its
// sub-zone matches a ticked sub-zone box or its zone a ticked zone box.
class ZonaClientes {
 public:
  ZonaClientes(Conexion& CnnPar, const FiltroZona& filtro) : cnn_(CnnPar), filtro_(filtro) {}
  bool Activo() const { return filtro_.zona || filtro_.subzona; }
  // Reads the NIT table (once).
  void Prepara();
  // `escribe` keeps its value for a step that failed and was ignored; a query that does not
  // open ends the run (Imprescindible).
  void Decide(Guardia& g, std::string_view nit, bool& escribe);

 private:
  bool Regla(std::string_view zona, std::string_view subzona) const;

  Conexion& cnn_;
  const FiltroZona& filtro_;
  Recordset rs_;
  Busqueda<bool> busqueda_;
  bool leida_ = false;
  std::string clave_;
};

// AGE_NOM of the first AGENCIAS row for an agency code and a NIT, both as
// read; empty when none.
class Agencias {
 public:
  explicit Agencias(Conexion& CnnPar) : cnn_(CnnPar) {}
  // Reads the AGENCIAS table (once).
  void Prepara();
  // `nombre` keeps its value for a step that failed and was ignored; a query that does not
  // open ends the run (Imprescindible).
  void Nombre(Guardia& g, const std::string& codigo, const std::string& nit, std::string& nombre);

 private:
  Conexion& cnn_;
  Recordset rs_;
  Busqueda<std::string> busqueda_;
  bool leida_ = false;
  std::string clave_;
};

}  // namespace velorina::motor
