/*
 * Writes the three databases as SQLite files named like the Access ones, one connection per file,
 * each with a single transaction for the whole run. Tabla drops and recreates a table in its base
 * and prepares the INSERT, which Fila binds and steps once per row; Sql runs its text directly on
 * that base's connection. Termina builds the key indexes, commits, and closes every file. The
 * destructor closes whatever is still open, so an exception leaves no open handle.
 */
#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

#include "Destino.h"

namespace velorina::datos {

namespace {

class DestinoArchivos final : public Destino {
 public:
  // Abre may fail partway with some files already open. Cierra closes them here, because a
  // constructor that throws never runs the destructor.
  DestinoArchivos(const std::string& directorio, int anio) {
    try {
      Abre(directorio, anio);
    } catch (...) {
      Cierra();
      throw;
    }
  }

  ~DestinoArchivos() override { Cierra(); }

  void Abre(const std::string& directorio, int anio) {
    for (BaseDatos b : TodasLasBases) {
      const std::string ruta = ArchivoNuevo(directorio, b, anio);
      sqlite3* db = nullptr;
      // SQLite takes names in UTF-8 on every system.
      int rc = sqlite3_open_v2(ruta.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
      // The handle is stored before rc is checked, because sqlite3_open_v2 can return a handle
      // even when it fails, and Cierra must close it.
      bases_[Indice(b)] = db;
      if (rc != SQLITE_OK) Falla(db, ruta);
      // One transaction and no journal: a failed run leaves a file to replace.
      Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
    }
  }

  // sqlite3_finalize and sqlite3_close_v2 accept null, so Cierra may run on handles that are
  // already closed or were never opened.
  void Cierra() noexcept {
    sqlite3_finalize(insercion_);
    insercion_ = nullptr;
    for (sqlite3*& db : bases_) {
      sqlite3_close_v2(db);
      db = nullptr;
    }
  }

  void Tabla(const datos::Tabla& t) override {
    // Only one prepared INSERT exists at a time, the one for the current table.
    sqlite3_finalize(insercion_);
    insercion_ = nullptr;
    actual_ = bases_[Indice(t.base)];
    if (std::find(creadas_.begin(), creadas_.end(), &t) == creadas_.end()) creadas_.push_back(&t);
    Exec(actual_, "DROP TABLE IF EXISTS " + std::string(t.nombre) + "; " + CreaTabla(t, Dialecto::SQLite));
    std::string sql = InsertaFila(t);
    if (sqlite3_prepare_v2(actual_, sql.c_str(), -1, &insercion_, nullptr) != SQLITE_OK) Falla(actual_, t.nombre);
    columnas_ = t.columnas.size();
  }

  void Fila(const std::vector<Valor>& fila) override {
    if (!insercion_ || fila.size() != columnas_) throw std::runtime_error("fila sin tabla o de otro ancho");
    for (std::size_t i = 0; i < fila.size(); ++i) Enlaza(static_cast<int>(i + 1), fila[i]);
    if (sqlite3_step(insercion_) != SQLITE_DONE) Falla(actual_, "INSERT");
    // Reset lets the same statement be stepped for the next row; every parameter is bound again by
    // the next Fila.
    sqlite3_reset(insercion_);
  }

  void Sql(BaseDatos base, const std::string& sql) override { Exec(bases_[Indice(base)], sql); }

  void Termina() override {
    sqlite3_finalize(insercion_);
    insercion_ = nullptr;
    // Keys once the rows are in: one sort per index instead of one insert each.
    for (const datos::Tabla* t : creadas_)
      if (std::string sql = CreaIndice(*t); !sql.empty()) Exec(bases_[Indice(t->base)], sql);
    for (sqlite3*& db : bases_) {
      Exec(db, "COMMIT");
      // sqlite3_close fails while statements are still open, which is why insercion_ is finalized
      // first.
      if (sqlite3_close(db) != SQLITE_OK) Falla(db, "close");
      db = nullptr;
    }
  }

 private:
  sqlite3* bases_[3] = {};
  sqlite3* actual_ = nullptr;
  sqlite3_stmt* insercion_ = nullptr;
  std::size_t columnas_ = 0;
  std::vector<const datos::Tabla*> creadas_;

  static std::size_t Indice(BaseDatos b) { return static_cast<std::size_t>(b); }

  [[noreturn]] static void Falla(sqlite3* db, const std::string& donde) {
    throw std::runtime_error(donde + ": " + (db ? sqlite3_errmsg(db) : "sin memoria"));
  }

  static void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::string m = error ? error : "error";
      sqlite3_free(error);
      throw std::runtime_error(m + " en: " + sql.substr(0, 200));
    }
  }

  // A date binds as ISO text: the dash at 6 goes in before the one at 4, so the earlier position
  // does not move, and 20240315 becomes 2024-03-15. Temporary texts use SQLITE_TRANSIENT so that
  // SQLite copies them before texto goes out of scope. The Valor's own text uses SQLITE_STATIC,
  // which relies on the row outliving the sqlite3_step in Fila.
  void Enlaza(int n, const Valor& v) {
    std::string texto;
    if (v.EsNulo()) {
      sqlite3_bind_null(insercion_, n);
    } else if (const std::int64_t* e = v.Entero()) {
      sqlite3_bind_int64(insercion_, n, *e);
    } else if (const Fecha* f = v.ComoFechaSiEs()) {
      texto = FormatoAAAAMMDD(*f);
      texto.insert(6, 1, '-');
      texto.insert(4, 1, '-');
      sqlite3_bind_text(insercion_, n, texto.data(), static_cast<int>(texto.size()), SQLITE_TRANSIENT);
    } else if (const Moneda* m = v.ComoMonedaSiEs()) {
      texto = TextoPlano(*m);
      sqlite3_bind_text(insercion_, n, texto.data(), static_cast<int>(texto.size()), SQLITE_TRANSIENT);
    } else {
      const std::string& s = *v.Texto();
      sqlite3_bind_text(insercion_, n, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
  }
};

}  // namespace

std::unique_ptr<Destino> DestinoSqlite(const std::string& directorio, int anio) {
  return std::make_unique<DestinoArchivos>(directorio, anio);
}

}  // namespace velorina::datos
