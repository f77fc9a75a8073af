/*
 * Writes the three databases as Jet files through jet::ArchivoJet, one file per base, with Jet 4
 * or Jet 3 chosen when the object is built. Tabla opens a table in its base's file and makes it
 * the current one, and Fila appends to that table. Sql goes to a Borrador, an in-memory SQLite
 * database of that base's tables, made on the base's first Sql call. Termina first copies every
 * row left in each Borrador into the Jet tables, opening any table that no Tabla call opened, and
 * only then finishes the files.
 */
#include <sqlite3.h>

#include <map>
#include <stdexcept>

#include "Destino.h"
#include "JetArchivo.h"

namespace velorina::datos {

namespace {

// Maps the schema's four column types to Jet ones; only texts carry their length and a true flag.
// The 255-character text after the switch is reached only for a value outside the enum.
jet::ColumnaJet ColumnaDe(const Columna& c) {
  switch (c.tipo) {
    case TipoColumna::Texto: return {c.nombre, jet::TipoJet::Texto, c.largo, true};
    case TipoColumna::Entero: return {c.nombre, jet::TipoJet::Long};
    case TipoColumna::Fecha: return {c.nombre, jet::TipoJet::FechaHora};
    case TipoColumna::Moneda: return {c.nombre, jet::TipoJet::Currency};
  }
  return {c.nombre, jet::TipoJet::Texto, 255, true};
}

std::vector<jet::ColumnaJet> ColumnasDe(const Tabla& t) {
  std::vector<jet::ColumnaJet> r;
  for (const Columna& c : t.columnas) r.push_back(ColumnaDe(c));
  return r;
}

// SQL text has no Jet engine to run in: it runs in a scratch SQLite database
// holding the base's tables, and the rows it leaves there are appended to
// the Jet tables at the end.
class Borrador {
 public:
  // Only the tables of this base are created, so SQL that names another base's table fails in
  // Exec; nothing is written to disk.
  explicit Borrador(BaseDatos base) : base_(base) {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) Falla("memoria");
    for (const Tabla& t : Tablas())
      if (t.base == base) Exec(CreaTabla(t, Dialecto::SQLite));
  }
  ~Borrador() { sqlite3_close_v2(db_); }
  Borrador(const Borrador&) = delete;
  Borrador& operator=(const Borrador&) = delete;

  // Runs one or more statements. On failure it frees SQLite's message and then throws it, together
  // with the first 200 characters of the SQL.
  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::string m = error ? error : "error";
      sqlite3_free(error);
      throw std::runtime_error(m + " en: " + sql.substr(0, 200));
    }
  }

  // Calls `f(tabla, fila)` for every row the SQL left in the base's tables.
  template <class F>
  void Filas(F&& f) {
    for (const Tabla& t : Tablas()) {
      if (t.base != base_) continue;
      // Every column is read back as text, so that Leido picks the type from the schema and not
      // from SQLite's storage class; a NULL stays NULL through the CAST. ORDER BY rowid keeps the
      // order in which rows were inserted.
      std::string sql = "SELECT ";
      for (std::size_t i = 0; i < t.columnas.size(); ++i)
        sql += std::string(i ? ", " : "") + "CAST(" + t.columnas[i].nombre + " AS TEXT)";
      sql += std::string(" FROM ") + t.nombre + " ORDER BY rowid";
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) Falla(t.nombre);
      std::vector<Valor> fila(t.columnas.size());
      int rc;
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (std::size_t i = 0; i < fila.size(); ++i) fila[i] = Leido(st, static_cast<int>(i), t.columnas[i].tipo);
        // The statement is finalized before the exception is rethrown, so a failing Jet write
        // leaves no open statement behind.
        try {
          f(t, fila);
        } catch (...) {
          sqlite3_finalize(st);
          throw;
        }
      }
      sqlite3_finalize(st);
      // A step that stopped on anything but SQLITE_DONE is reported with the table name.
      if (rc != SQLITE_DONE) Falla(t.nombre);
    }
  }

 private:
  BaseDatos base_;
  sqlite3* db_ = nullptr;

  [[noreturn]] void Falla(const std::string& donde) {
    throw std::runtime_error(donde + ": " + (db_ ? sqlite3_errmsg(db_) : "sin memoria"));
  }

  // Texts pass as they are; the writer reads dates and amounts from text.
  static Valor Leido(sqlite3_stmt* st, int i, TipoColumna tipo) {
    // Entero columns are parsed with std::stoll, which throws on text that is not a number. Every
    // other type, Fecha and Moneda included, reaches the writer as a string. For example, a
    // CURRENCY value 12.5 comes back as "12.5", which the Jet writer's Currency case reads with
    // LeeMoneda.
    if (sqlite3_column_type(st, i) == SQLITE_NULL) return Nulo{};
    std::string s(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                  static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
    if (tipo == TipoColumna::Entero) return static_cast<std::int64_t>(std::stoll(s));
    return s;
  }
};

class DestinoArchivosJet final : public Destino {
 public:
  // All three files are created up front through ArchivoNuevo, which removes any old file of the
  // same name.
  DestinoArchivosJet(const std::string& directorio, int anio, jet::VersionJet version) {
    for (BaseDatos b : TodasLasBases) {
      jet::OpcionesJet o;
      o.version = version;
      archivos_[Indice(b)] = std::make_unique<jet::ArchivoJet>(ArchivoNuevo(directorio, b, anio), o);
    }
  }

  // Tables are keyed by address, so callers must pass the objects returned by Tablas(). Calling
  // Tabla again for the same table opens a new Jet table that replaces the old one by name, and
  // abiertas_ then points at the new index.
  void Tabla(const datos::Tabla& t) override {
    actual_ = &t;
    abiertas_[&t] = archivos_[Indice(t.base)]->Tabla(t.nombre, ColumnasDe(t));
  }

  void Fila(const std::vector<Valor>& fila) override {
    if (!actual_) throw std::runtime_error("fila sin tabla");
    // abiertas_[actual_] exists here because Tabla sets both together.
    archivos_[Indice(actual_->base)]->Fila(abiertas_[actual_], fila);
  }

  void Sql(BaseDatos base, const std::string& sql) override {
    auto& b = borradores_[Indice(base)];
    // The scratch database is made on the first Sql call for that base and is kept until Termina.
    if (!b) b = std::make_unique<Borrador>(base);
    b->Exec(sql);
  }

  // Rows from the scratch database are appended after any rows given through Fila, into the same
  // Jet table. This must happen before the files are finished, because ArchivoJet refuses rows
  // after its Termina.
  void Termina() override {
    for (auto& b : borradores_) {
      if (!b) continue;
      b->Filas([&](const datos::Tabla& t, const std::vector<Valor>& fila) {
        auto it = abiertas_.find(&t);
        if (it == abiertas_.end()) Tabla(t), it = abiertas_.find(&t);
        archivos_[Indice(t.base)]->Fila(it->second, fila);
      });
      // Each scratch database is released as soon as its rows are copied.
      b.reset();
    }
    for (auto& a : archivos_) a->Termina();
  }

 private:
  // Indexed by the BaseDatos value: Par 0, Con 1, Mov 2.
  std::unique_ptr<jet::ArchivoJet> archivos_[3];
  std::unique_ptr<Borrador> borradores_[3];
  // Maps a schema table's address to the index that ArchivoJet::Tabla returned for it.
  std::map<const datos::Tabla*, int> abiertas_;
  const datos::Tabla* actual_ = nullptr;

  static std::size_t Indice(BaseDatos b) { return static_cast<std::size_t>(b); }
};

}  // namespace

std::unique_ptr<Destino> DestinoJet(const std::string& directorio, int anio) {
  return std::make_unique<DestinoArchivosJet>(directorio, anio, jet::VersionJet::Jet4);
}

std::unique_ptr<Destino> DestinoJet3(const std::string& directorio, int anio) {
  return std::make_unique<DestinoArchivosJet>(directorio, anio, jet::VersionJet::Jet3);
}

}  // namespace velorina::datos
