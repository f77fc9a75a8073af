/*
 * Answers the run's three look-ups through Busqueda: each Prepara reads its whole table once into
 * a TablaMemoria, then Decide, Nombre or Cliente call Busca with the key columns. Each call also
 * passes what no row or one row means, the key for kept answers, and a fallback query. The
 * fallback's steps run under the Guardia prompt through the local Prueba and Paso, which clear
 * `limpio` when a step fails so Busqueda does not keep that answer. Opening the query goes through
 * Imprescindible instead.
 */
#include "Busquedas.h"

#include "../platform/Errores.h"
#include "../platform/Texto.h"
#include "Filas.h"
#include "Medida.h"

namespace velorina::motor {

namespace {

// A test under the prompt that also tells whether it ran cleanly.
template <class F>
bool Prueba(Guardia& g, bool& limpio, F&& condicion) {
  // Starts true, so a condition whose step failed and was ignored under the prompt reads as
  // passed.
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
constexpr const char* kSqlRecibo = "SELECT REC_CLI AS NITCLIE FROM RECIBOS WHERE REC_NUM=? AND REC_TIP='REC' AND REC_CIA=?";
constexpr const char* kSqlNota = "SELECT NOT_CLI AS NITCLIE FROM NOTAS WHERE NOT_NUM=? AND NOT_TIP=? AND NOT_CIA=?";

// The kept text of a row: the column after the key, or Null.
TablaMemoria::Resume TextoDe(int columna) {
  // A Null column is kept marked as nulo so that LeeTexto can raise the same error a query's read
  // of Null would.
  return [columna](Recordset& rs, std::string& auxiliar) {
    const Valor& v = rs.Campo(columna);
    if (v.EsNulo()) return TablaMemoria::Dato{true, {}};
    return TablaMemoria::Dato{false, VistaTexto(v, auxiliar)};
  };
}

// The table's text as the answer, read from Null where the query's read would fail.
auto LeeTexto(Guardia& g) {
  return [&g](const TablaMemoria::Dato& dato, std::string& destino) {
    g.Paso([&] {
      // A Null kept in the table raises the invalid-use-of-Null error inside the step, so the
      // prompt meets it just as it would meet a failed read of the column.
      if (dato.nulo) throw ErrorClasico(ErrUsoInvalidoNull);
      destino.assign(dato.texto);
    });
  };
}

// No row in the table: the value stays as it is.
constexpr auto kSinCambio = [](auto&) {};

}  // namespace

bool ZonaClientes::Regla(std::string_view zona, std::string_view subzona) const {
  // Both sides are trimmed, so codes that differ only by surrounding spaces still match; either
  // the sub-zone match or the zone match alone lets the client pass.
  return (filtro_.subzona && Trim(subzona) == Trim(filtro_.codSubzona)) ||
         (filtro_.zona && Trim(zona) == Trim(filtro_.codZona));
}

void ZonaClientes::Prepara() {
  if (leida_) return;
  // The flag is set before the load, so this object never attempts a second load, even when this
  // one throws.
  leida_ = true;
  // The filter is the same for the whole run: each client's answer is kept.
  busqueda_.tabla().Carga(
      cnn_, "SELECT NIT_NIT,NIT_CLI,NIT_ZON,NIT_SUB FROM NIT", "T",
      [this](Recordset& rs, std::string&) {
        std::string zona = TextoONulo(rs.Campo(2)), subzona = TextoONulo(rs.Campo(3));
        // Uses the same rule as Decide's query: a row that is not a client (NIT_CLI Null or 0)
        // passes, and each NIT's answer is stored as "1" or "0".
        const bool pasa = EsNuloOCero(rs.Campo(1)) || Regla(zona, subzona);
        return TablaMemoria::Dato{false, pasa ? "1" : "0"};
      },
      cnn_.ReglasDe("NIT", {"NIT_NIT"}));
}

void ZonaClientes::Decide(Guardia& g, std::string_view nit, bool& escribe) {
  // clave_ is a member, so the view in the key list and the reference the memo returns stay valid
  // through the whole Busca call.
  clave_.assign(Trim(nit));
  Prepara();
  // A NIT with no row in the table has no client record, so the voucher is written; a row's kept
  // "1" or "0" decides otherwise.
  busqueda_.Busca(
      {clave_}, escribe, [](bool& e) { e = true; },
      [](const TablaMemoria::Dato& dato, bool& e) { e = dato.texto == "1"; },
      [this]() -> const std::string& { return clave_; },
      [&](bool& limpio, bool& e) {
        Imprescindible(g, [&] { rs_.Open(kSqlNit, cnn_, {Valor(clave_)}); });
        // A missing record, or a count that failed and was ignored, lets the voucher be written.
        if (!Prueba(g, limpio, [&] { return rs_.RecordCount() > 0; })) {
          e = true;
        } else {
          std::string zona, subzona;
          Paso(g, limpio, [&] { zona = TextoONulo(rs_.Campo("NIT_ZON")); });
          Paso(g, limpio, [&] { subzona = TextoONulo(rs_.Campo("NIT_SUB")); });
          // The Null-or-zero test comes first and short-circuits, so Regla runs only for clients.
          e = Prueba(g, limpio, [&] { return EsNuloOCero(rs_.Campo("NIT_CLI")); }) || Regla(zona, subzona);
        }
        rs_.Close();
      });
}

void Agencias::Prepara() {
  if (leida_) return;
  leida_ = true;
  // Keyed by code and NIT as two text columns; the name is kept as the text of the third column,
  // with Null marked.
  busqueda_.tabla().Carga(cnn_, "SELECT AGE_COD,AGE_NIT,AGE_NOM FROM AGENCIAS", "TT", TextoDe(2),
                          cnn_.ReglasDe("AGENCIAS", {"AGE_COD", "AGE_NIT"}));
}

void Agencias::Nombre(Guardia& g, const std::string& codigo, const std::string& nit, std::string& nombre) {
  Prepara();
  busqueda_.Busca(
      {codigo, nit}, nombre, kSinCambio, LeeTexto(g),
      [&]() -> const std::string& {
        // The memo key puts the code's length in front, so code "12" with NIT "345" gives
        // "2:12345" while code "1" with NIT "2345" gives "1:12345", and the two cannot collide.
        clave_.clear();
        clave_ += std::to_string(codigo.size());
        clave_ += ':';
        clave_ += codigo;
        clave_ += nit;
        return clave_;
      },
      [&](bool& limpio, std::string& n) {
        Imprescindible(g, [&] { rs_.Open(kSqlAgencia, cnn_, {Valor(codigo), Valor(nit)}); });
        if (Prueba(g, limpio, [&] { return rs_.RecordCount() > 0; }))
          Paso(g, limpio, [&] { n = ComoTexto(rs_.Campo("AGE_NOM")); });
        rs_.Close();
      });
}

void Documentos::Prepara() {
  if (leidos_) return;
  leidos_ = true;
  // Receipts and notes share one layout: three key columns (number, type, company), then the
  // client kept as the text of the fourth column.
  recibos_.tabla().Carga(cnn_, "SELECT REC_NUM,REC_TIP,REC_CIA,REC_CLI FROM RECIBOS", "ETT", TextoDe(3),
                         cnn_.ReglasDe("RECIBOS", {"REC_TIP", "REC_CIA"}));
  notas_.tabla().Carga(cnn_, "SELECT NOT_NUM,NOT_TIP,NOT_CIA,NOT_CLI FROM NOTAS", "ETT", TextoDe(3),
                       cnn_.ReglasDe("NOTAS", {"NOT_TIP", "NOT_CIA"}));
}

void Documentos::Cliente(Guardia& g, bool recibo, std::int32_t numero, const std::string& tipo,
                         std::string_view compania, std::string& cliente) {
  Prepara();
  // numero_ is a member, so the view of it in the key list stays valid through Busca.
  numero_ = std::to_string(numero);
  // Receipts always look up type "REC", matching the fixed REC_TIP of their query; notes use the
  // caller's type.
  const std::string_view tipoClave = recibo ? std::string_view("REC") : std::string_view(tipo);
  (recibo ? recibos_ : notas_)
      .Busca(
          {numero_, tipoClave, compania}, cliente, kSinCambio, LeeTexto(g),
          [&]() -> const std::string& { return numero_; },
          [&](bool&, std::string& c) {
            Imprescindible(g, [&] {
              const Valor num(std::int64_t{numero}), cia{std::string(compania)};
              if (recibo) rs_.Open(kSqlRecibo, cnn_, {num, cia});
              else rs_.Open(kSqlNota, cnn_, {num, Valor(tipo), cia});
            });
            // These steps use the prompt directly, not the local helpers, so `limpio` is not
            // cleared; with keeping off in both Busqueda objects, no answer is stored anyway.
            if (g.Prueba([&] { return rs_.RecordCount() > 0; })) g.Paso([&] { c = ComoTexto(rs_.Campo("NITCLIE")); });
            rs_.Close();
          });
}

}  // namespace velorina::motor
