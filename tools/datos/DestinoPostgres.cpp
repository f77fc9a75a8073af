/*
 * Loads the three databases on the PostgreSQL server by piping text into one psql process per
 * database, all inside a transaction opened at construction. Tabla ends any COPY in progress on
 * that database's stream, drops and recreates the table, and starts COPY FROM STDIN in CSV; Fila
 * then writes one CSV line per row to that stream. Sql also ends a running COPY before it sends
 * its statement. Termina adds the indexes and ANALYZE for every created table, grants read access
 * to the reader role, commits, and waits for each psql, throwing if any of them failed.
 */
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "Destino.h"
#include "Proceso.h"
#include "PsqlComun.h"

namespace velorina::datos {

namespace {

// One psql per database, fed SQL and COPY data (CSV) through its input.
class DestinoServidor final : public Destino {
 public:
  DestinoServidor(const ServidorPg& s, std::string esquema, std::string lector)
      : servidor_(s), esquema_(std::move(esquema)), lector_(lector.empty() ? s.lector : std::move(lector)) {
    if (!esquema_.empty()) CreaLector();
    for (BaseDatos b : TodasLasBases) {
      auto& f = flujos_[Indice(b)];
      f.proceso = std::make_unique<Proceso>(ArgumentosPsql(servidor_, NombreServidor(b)), EntornoPsql(servidor_));
      // Nothing becomes visible until the COMMIT in Termina. SET LOCAL holds only for this
      // transaction, so every unqualified table name that follows lands in the schema.
      std::string inicio = "BEGIN;\n";
      if (!esquema_.empty())
        inicio += "CREATE SCHEMA IF NOT EXISTS " + esquema_ + ";\nSET LOCAL search_path = " + esquema_ + ";\n";
      Escribe(f, inicio);
    }
  }

  void Tabla(const datos::Tabla& t) override {
    auto& f = flujos_[Indice(t.base)];
    FinCopia(f);
    Escribe(f, "DROP TABLE IF EXISTS " + std::string(t.nombre) + ";\n" + CreaTabla(t, Dialecto::PostgreSQL) +
                   ";\nCOPY " + t.nombre + " FROM STDIN WITH (FORMAT csv);\n");
    // enCopia tells FinCopia to send the end-of-data marker before any other text on this stream.
    f.enCopia = true;
    actual_ = &f;
    // Each table is kept only once, even when Tabla is called for it again, so Termina indexes and
    // analyzes it once.
    if (std::find(creadas_.begin(), creadas_.end(), &t) == creadas_.end()) creadas_.push_back(&t);
    columnas_ = t.columnas.size();
  }

  void Fila(const std::vector<Valor>& fila) override {
    // A row of a different width, or a row sent outside a COPY, throws before anything is written.
    if (!actual_ || !actual_->enCopia || fila.size() != columnas_)
      throw std::runtime_error("fila sin tabla o de otro ancho");
    linea_.clear();
    for (std::size_t i = 0; i < fila.size(); ++i) {
      if (i) linea_ += ',';
      Csv(fila[i], linea_);
    }
    linea_ += '\n';
    Escribe(*actual_, linea_);
  }

  void Sql(BaseDatos base, const std::string& sql) override {
    auto& f = flujos_[Indice(base)];
    FinCopia(f);
    Escribe(f, sql + ";\n");
  }

  void Termina() override {
    bool bien = true;
    // Keys once the rows are in, as in the data files.
    for (const datos::Tabla* t : creadas_)
      if (std::string sql = CreaIndice(*t); !sql.empty()) Sql(t->base, sql);
    // Statistics as after any bulk load: without them the planner guesses,
    // and a guess on a large table can cost a plan that rescans it per row.
    for (const datos::Tabla* t : creadas_) Sql(t->base, "ANALYZE " + std::string(t->nombre));
    // All three streams get the grants and COMMIT, including any stream no table was written to.
    for (auto& f : flujos_) {
      FinCopia(f);
      std::string fin;
      if (!esquema_.empty()) fin += "GRANT USAGE ON SCHEMA " + esquema_ + " TO " + lector_ + ";\n";
      fin += "GRANT SELECT ON ALL TABLES IN SCHEMA " + (esquema_.empty() ? std::string("public") : esquema_) +
             " TO " + lector_ + ";\nCOMMIT;\n";
      Escribe(f, fin);
      // Termina is called before bien is read, so every psql is waited for even after one has
      // failed; the throw comes only at the end.
      bien = f.proceso->Termina() && bien;
    }
    actual_ = nullptr;
    if (!bien) throw std::runtime_error("psql terminó con error al cargar las bases del servidor");
  }

 private:
  struct Flujo {
    std::unique_ptr<Proceso> proceso;
    bool enCopia = false;
  };

  ServidorPg servidor_;
  std::string esquema_;
  std::string lector_;
  Flujo flujos_[3];
  Flujo* actual_ = nullptr;
  std::size_t columnas_ = 0;
  std::string linea_;
  std::vector<const datos::Tabla*> creadas_;

  static std::size_t Indice(BaseDatos b) { return static_cast<std::size_t>(b); }

  // A short write is reported as psql having stopped reading its input.
  static void Escribe(Flujo& f, const std::string& texto) {
    if (std::fwrite(texto.data(), 1, texto.size(), f.proceso->entrada()) != texto.size())
      throw std::runtime_error("psql dejó de leer (¿error en la carga?)");
  }

  static void FinCopia(Flujo& f) {
    if (!f.enCopia) return;
    // A line holding only a backslash and a dot ends the COPY data, and psql reads what follows as
    // SQL again.
    Escribe(f, "\\.\n");
    f.enCopia = false;
  }

  // The fixture's own reader: read-only, its schema first in its search path.
  void CreaLector() {
    // The DO block, run in dbpar, creates the role only when pg_roles has no such name. The ALTER
    // ROLE statements run every time, so an existing role also gets the schema-first search path
    // and the read-only default. The role and schema names are spliced in as they are; only the
    // literals go through LiteralSql.
    std::string r = lector_;
    EjecutaPsql(servidor_, "dbpar",
                "DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = " + LiteralSql(r) +
                    ") THEN CREATE ROLE " + r + " LOGIN PASSWORD " + LiteralSql(servidor_.claveLector) +
                    "; END IF; END$$;\nALTER ROLE " + r + " SET search_path = " + esquema_ +
                    ", public;\nALTER ROLE " + r + " SET default_transaction_read_only = on;\n");
  }

  // CSV as COPY reads it: an unquoted empty field is Null, texts always quoted.
  static void Csv(const Valor& v, std::string& d) {
    // A null writes nothing, an empty unquoted field that COPY reads as null. Texts are always
    // quoted, so an empty text becomes "" and stays an empty string, and inner quotes are doubled:
    // a"b becomes "a""b". A date from FormatoAAAAMMDD such as 20240315 is split into 2024-03-15;
    // all other values go through AgregaTexto.
    if (v.EsNulo()) return;
    if (const std::string* s = v.Texto()) {
      d += '"';
      for (char c : *s) {
        if (c == '"') d += '"';
        d += c;
      }
      d += '"';
    } else if (const Fecha* f = v.ComoFechaSiEs()) {
      std::string t = FormatoAAAAMMDD(*f);
      d.append(t, 0, 4).append("-").append(t, 4, 2).append("-").append(t, 6, 2);
    } else {
      AgregaTexto(v, d);
    }
  }
};

}  // namespace

std::unique_ptr<Destino> DestinoPostgres(const ServidorPg& servidor, const std::string& esquema,
                                         const std::string& lector) {
  return std::make_unique<DestinoServidor>(servidor, esquema, lector);
}

}  // namespace velorina::datos
