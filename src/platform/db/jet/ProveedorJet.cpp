#include "ProveedorJet.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <set>

#include "../../Errores.h"
#include "../sqlite/ProveedorSqlite.h"
#include "../sqlite/TraduceJet.h"
#include "ModuloJet.h"

namespace velorina {

namespace {

// What sorting and copied tables may keep in memory before going to a
// temporary file.
constexpr sqlite3_int64 kLimiteMemoria = 32 * 1024 * 1024;
constexpr int kCachePaginas = -4096;  // KiB per schema

struct Sentencia {
  sqlite3_stmt* st = nullptr;
  ~Sentencia() { sqlite3_finalize(st); }
  sqlite3_stmt* Suelta() { return std::exchange(st, nullptr); }
};

void EjecutaSql(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) ErrorSqlite(db);
}

// The file's tables a statement reads, with the columns it reads of each.
using Lecturas = std::map<std::string, std::set<std::string>>;

int Anota(void* datos, int accion, const char* tabla, const char* columna, const char* base, const char*) {
  if (accion == SQLITE_READ && tabla && base && std::string_view(base) == "main")
    (*static_cast<Lecturas*>(datos))[tabla].insert(columna ? columna : "");
  return SQLITE_OK;
}

class ProveedorJet final : public Proveedor {
 public:
  ProveedorJet(BaseSqlite base, std::string ruta, std::map<std::string, const jet::TablaJet*> tablas,
               std::map<std::string, std::string> danadas)
      : base_(std::move(base)), ruta_(std::move(ruta)), tablas_(std::move(tablas)), danadas_(std::move(danadas)) {}

  // Jet compares text without regard to case; trailing blanks and accents
  // are compared as bytes here, since Jet's own rule there is not certain.
  ReglasTexto Reglas() override { return {true, true, false}; }

  std::unique_ptr<CursorProveedor> Ejecuta(const std::string& sql, const std::vector<Valor>& parametros) override {
    std::string traducido = TraduceSqlJet(sql);
    Lecturas leidas;
    Sentencia s;
    Prepara(traducido, s, &leidas);
    if (Copia(leidas, sqlite3_bind_parameter_count(s.st) > 0)) {
      sqlite3_finalize(s.Suelta());
      Prepara(traducido, s, nullptr);  // the copies, in "temp", hide the file's tables
    }
    return CursorSqliteDe(base_, s.Suelta(), parametros);
  }

 private:
  BaseSqlite base_;
  std::string ruta_;
  std::map<std::string, const jet::TablaJet*> tablas_;  // by name as SQLite knows it (any case)
  std::map<std::string, std::string> danadas_;  // tables left out, with why
  std::set<const jet::TablaJet*> copiadas_;
  std::set<std::string> indexadas_;  // "TABLE.COLUMN"

  // A table the file does not hold is named with the file, under Jet's
  // number; one left out for its damaged definition, as such.
  [[noreturn]] void ErrorAlPreparar(sqlite3* db) {
    if (auto tabla = TablaQueFalta(db)) {
      auto it = danadas_.find(MayusculasAscii(*tabla));
      if (it != danadas_.end()) throw ErrorEjecucion(ErrTablaNoEncontrada, it->second);
      ErrorTablaNoEncontrada(*tabla, LugarTabla::Archivo, ruta_);
    }
    ErrorSqlite(db);
  }

  void Prepara(const std::string& sql, Sentencia& s, Lecturas* leidas) {
    sqlite3* db = base_.get();
    if (leidas) sqlite3_set_authorizer(db, Anota, leidas);
    int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()) + 1, &s.st, nullptr);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    if (rc != SQLITE_OK) ErrorAlPreparar(db);
  }

  const jet::TablaJet* TablaDe(const std::string& nombre) const {
    auto it = tablas_.find(MayusculasAscii(nombre));
    return it == tablas_.end() ? nullptr : it->second;
  }

  // SQLite builds no index on a virtual table, so a table probed once per
  // row of another (the inner side of a join, a look-up by parameter) is
  // copied into a temporary table, once. The largest table of a join stays a
  // scan of the file, and SQLite indexes the copies for the join by itself.
  // A look-up by parameter gets an index on each column it reads, with the
  // statistics that let SQLite pick the selective one.
  bool Copia(const Lecturas& leidas, bool conParametros) {
    std::vector<std::pair<const jet::TablaJet*, const std::set<std::string>*>> usadas;
    for (const auto& [nombre, columnas] : leidas)
      if (const jet::TablaJet* t = TablaDe(nombre)) usadas.emplace_back(t, &columnas);
    if (usadas.size() < 2 && !conParametros) return false;
    if (!conParametros) {
      auto mayor = std::max_element(usadas.begin(), usadas.end(),
                                    [](const auto& a, const auto& b) { return a.first->filas < b.first->filas; });
      usadas.erase(mayor);
    }
    bool cambio = false;
    for (const auto& [t, columnas] : usadas) {
      if (!copiadas_.contains(t)) {
        CopiaTabla(*t);
        copiadas_.insert(t);
        cambio = true;
      }
      if (conParametros) cambio |= Indexa(*t, *columnas);
    }
    return cambio;
  }

  // All or nothing: a copy that fails half-way (a damaged page, memory)
  // leaves no table behind to hide the file's, and the error goes on up.
  void CopiaTabla(const jet::TablaJet& t) {
    sqlite3* db = base_.get();
    std::string nombre = jet::NombreCitado(t.nombre);
    EjecutaSql(db, "SAVEPOINT velorina_copia");
    try {
      EjecutaSql(db, "CREATE TEMP TABLE " + nombre + jet::ColumnasDeclaradas(t));
      EjecutaSql(db, "INSERT INTO temp." + nombre + " SELECT * FROM main." + nombre);
    } catch (...) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);  // the savepoint opened the transaction
      throw;
    }
    EjecutaSql(db, "RELEASE velorina_copia");
  }

  bool Indexa(const jet::TablaJet& t, const std::set<std::string>& columnas) {
    sqlite3* db = base_.get();
    std::string nombre = jet::NombreCitado(t.nombre);
    bool alguno = false;
    for (const std::string& c : columnas) {
      std::string clave = MayusculasAscii(t.nombre + "." + c);
      if (c.empty() || indexadas_.contains(clave)) continue;
      EjecutaSql(db, "CREATE INDEX temp." + jet::NombreCitado("velorina_" + std::to_string(indexadas_.size() + 1)) +
                         " ON " + nombre + "(" + jet::NombreCitado(c) + ")");
      indexadas_.insert(std::move(clave));
      alguno = true;
    }
    if (alguno) EjecutaSql(db, "ANALYZE temp." + nombre);
    return alguno;
  }
};

}  // namespace

std::unique_ptr<Proveedor> AbreJet(const std::string& ruta, const jet::Decodificador& formato) {
  auto archivo = std::make_unique<jet::ArchivoJet>(ruta, formato);
  const jet::ArchivoJet& leido = *archivo;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  BaseSqlite base(db, sqlite3_close_v2);
  if (rc != SQLITE_OK) ErrorSqlite(rc);
  sqlite3_extended_result_codes(db, 1);
  if (sqlite3_soft_heap_limit64(-1) == 0) sqlite3_soft_heap_limit64(kLimiteMemoria);
  if (jet::RegistraModuloJet(db, std::move(archivo)) != SQLITE_OK) ErrorSqlite(db);
  EjecutaSql(db, "PRAGMA temp_store=FILE");
  EjecutaSql(db, "PRAGMA cache_size=" + std::to_string(kCachePaginas));
  EjecutaSql(db, "PRAGMA temp.cache_size=" + std::to_string(kCachePaginas));
  std::map<std::string, std::string> danadas;
  for (const auto& [nombre, por] : leido.Danadas()) danadas.emplace(MayusculasAscii(nombre), por);
  std::map<std::string, const jet::TablaJet*> tablas;
  for (std::size_t k = 0; k < leido.Tablas().size(); ++k) {
    const jet::TablaJet& t = leido.Tablas()[k];
    std::string sql = "CREATE VIRTUAL TABLE " + jet::NombreCitado(t.nombre) + " USING velorina_jet(" + std::to_string(k) + ")";
    // A table SQLite cannot name (say, one called "sqlite_...") is left out, and said so when used.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
      tablas.emplace(MayusculasAscii(t.nombre), &t);
    else
      danadas.emplace(MayusculasAscii(t.nombre), "La tabla de Access " + t.nombre + " de '" + ruta +
                                                     "' no se puede leer: su nombre está reservado.");
  }
  return std::make_unique<ProveedorJet>(std::move(base), ruta, std::move(tablas), std::move(danadas));
}

}  // namespace velorina
