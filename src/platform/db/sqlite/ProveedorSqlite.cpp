#include "ProveedorSqlite.h"

#include <sqlite3.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "../../Errores.h"
#include "DescripcionSqlite.h"
#include "TraduceJet.h"

namespace velorina {

namespace {

constexpr int EsperaOcupadaMs = 5000;

enum class Clase { SinTipo, Texto, Entero, Fecha, Moneda };

// The kind of value a declared column type gives, by the words it contains.
Clase ClaseDeclarada(const char* declarado) {
  if (declarado == nullptr) return Clase::SinTipo;
  std::string t = MayusculasAscii(declarado);
  auto tiene = [&](const char* p) { return t.find(p) != std::string::npos; };
  if (tiene("DATE") || tiene("TIME")) return Clase::Fecha;
  if (tiene("CHAR") || tiene("TEXT") || tiene("CLOB") || tiene("MEMO")) return Clase::Texto;
  if (tiene("INT") || tiene("COUNTER") || tiene("LONG") || tiene("SHORT") || tiene("BYTE")) return Clase::Entero;
  if (tiene("CURRENCY") || tiene("MONEY") || tiene("NUMERIC") || tiene("DECIMAL") || tiene("REAL") ||
      tiene("FLOA") || tiene("DOUB") || tiene("SINGLE"))
    return Clase::Moneda;
  return Clase::SinTipo;
}

[[noreturn]] void ErrorDe(sqlite3* db) { ErrorSqlite(db); }

std::string_view TextoColumna(sqlite3_stmt* st, int i) {
  const unsigned char* p = sqlite3_column_text(st, i);
  return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st, i)))
           : std::string_view{};
}

// The currency a stored number gives, without going through SQLite's text:
// a whole number that currency holds, or a REAL. A REAL that is the nearest
// double to a decimal of at most four places and fifteen digits is that
// decimal at once; any other REAL that currency holds is read from the
// shortest decimal that gives back the same double. SQLite's own text keeps
// only fifteen digits and would cut a larger amount (55555555555555.25 read
// as 55555555555555.2). Anything else is read from SQLite's text, as before.
std::optional<Moneda> MonedaDirecta(sqlite3_stmt* st, int i, int almacen) {
  constexpr std::int64_t MaxEntero = INT64_MAX / 10000;
  if (almacen == SQLITE_INTEGER) {
    std::int64_t n = sqlite3_column_int64(st, i);
    if (n >= -MaxEntero && n <= MaxEntero) return Moneda::Entera(n);
  } else if (almacen == SQLITE_FLOAT) {
    double d = sqlite3_column_double(st, i);
    if (!std::isfinite(d)) return std::nullopt;
    if (std::fabs(d) < 1e11) {
      long long n = std::llround(d * 10000.0);
      if (static_cast<double>(n) / 10000.0 == d) return Moneda{n};
    }
    // Below the largest amount currency holds, the fixed form has at most
    // 15 whole digits and 17 significant ones.
    if (std::fabs(d) < 9e14) {
      char texto[48];
      auto [fin, error] = std::to_chars(texto, texto + sizeof texto, d, std::chars_format::fixed);
      if (error == std::errc()) return LeeMoneda(std::string_view(texto, static_cast<std::size_t>(fin - texto)));
    }
  }
  return std::nullopt;
}

Valor MonedaColumna(sqlite3_stmt* st, int i, int almacen) {
  if (auto m = MonedaDirecta(st, i, almacen)) return Valor(*m);
  return MonedaDeTexto(TextoColumna(st, i));
}

Valor PorAlmacenamiento(sqlite3_stmt* st, int i) {
  switch (int almacen = sqlite3_column_type(st, i)) {
    case SQLITE_NULL: return Valor(Nulo{});
    case SQLITE_INTEGER: return Valor(static_cast<std::int64_t>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return MonedaColumna(st, i, almacen);
    default: return Valor(std::string(TextoColumna(st, i)));
  }
}

Valor ValorColumna(sqlite3_stmt* st, int i, Clase clase) {
  int almacen = sqlite3_column_type(st, i);
  if (almacen == SQLITE_NULL) return Valor(Nulo{});
  switch (clase) {
    case Clase::Texto: return Valor(std::string(TextoColumna(st, i)));
    case Clase::Moneda: return MonedaColumna(st, i, almacen);
    case Clase::Fecha:
      if (almacen == SQLITE_TEXT) return FechaDeTexto(TextoColumna(st, i));
      break;
    case Clase::Entero:
      if (almacen == SQLITE_INTEGER) return Valor(static_cast<std::int64_t>(sqlite3_column_int64(st, i)));
      break;
    case Clase::SinTipo: break;
  }
  return PorAlmacenamiento(st, i);
}

class CursorSqlite final : public CursorProveedor {
 public:
  CursorSqlite(BaseSqlite base, sqlite3_stmt* st) : base_(std::move(base)), st_(st) {
    int n = sqlite3_column_count(st_);
    for (int i = 0; i < n; ++i) {
      const char* nombre = sqlite3_column_name(st_, i);
      nombres_.emplace_back(nombre ? nombre : "");
      clases_.push_back(ClaseDeclarada(sqlite3_column_decltype(st_, i)));
    }
    fila_.resize(static_cast<std::size_t>(n));
    leidos_.resize(static_cast<std::size_t>(n));
  }
  ~CursorSqlite() override { sqlite3_finalize(st_); }
  CursorSqlite(const CursorSqlite&) = delete;
  CursorSqlite& operator=(const CursorSqlite&) = delete;

 protected:
  bool Avanza() override {
    std::fill(leidos_.begin(), leidos_.end(), 0);
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    ErrorDe(base_.get());
  }

  void Reinicia() override { sqlite3_reset(st_); }

  const Valor& ValorEn(int indice) override {
    auto i = static_cast<std::size_t>(indice);
    if (!leidos_[i]) {
      // Text goes into the string the column already holds: no allocation per
      // row. A text column's Null comes back as a null pointer.
      std::string* texto = std::get_if<std::string>(&fila_[i].dato());
      const unsigned char* p = clases_[i] == Clase::Texto ? sqlite3_column_text(st_, indice) : nullptr;
      if (p && texto)
        texto->assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st_, indice)));
      else
        fila_[i] = ValorColumna(st_, indice, clases_[i]);
      leidos_[i] = 1;
    }
    return fila_[i];
  }

 private:
  BaseSqlite base_;  // keeps the file open while the rows are read
  sqlite3_stmt* st_;
  std::vector<Clase> clases_;
  std::vector<Valor> fila_;
  std::vector<char> leidos_;
};

void Enlaza(sqlite3* db, sqlite3_stmt* st, int n, const Valor& v) {
  int rc = std::visit(
      [&](const auto& x) -> int {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, Nulo>) {
          return sqlite3_bind_null(st, n);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return sqlite3_bind_text(st, n, x.data(), static_cast<int>(x.size()), SQLITE_TRANSIENT);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return sqlite3_bind_int64(st, n, x);
        } else if constexpr (std::is_same_v<T, Fecha>) {
          std::string t = FormatoAAAAMMDD(x);
          t.insert(6, 1, '-');
          t.insert(4, 1, '-');
          return sqlite3_bind_text(st, n, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        } else {
          std::string t = TextoPlano(x);
          return sqlite3_bind_text(st, n, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
      },
      v.dato());
  if (rc != SQLITE_OK) ErrorDe(db);
}

class ProveedorSqlite final : public Proveedor {
 public:
  ProveedorSqlite(BaseSqlite base, std::string ruta) : base_(std::move(base)), ruta_(std::move(ruta)) {}

  // The stand-in's columns use SQLite's default BINARY collation.
  ReglasTexto Reglas() override { return {true, false, false}; }

  std::unique_ptr<CursorProveedor> Ejecuta(const std::string& sql, const std::vector<Valor>& parametros) override {
    sqlite3* db = base_.get();
    std::string traducido = TraduceSqlJet(sql);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, traducido.c_str(), static_cast<int>(traducido.size()) + 1, &st, nullptr) != SQLITE_OK) {
      if (auto tabla = TablaQueFalta(db)) ErrorTablaNoEncontrada(*tabla, LugarTabla::Archivo, ruta_);
      ErrorDe(db);
    }
    return CursorSqliteDe(base_, st, parametros);
  }

 private:
  BaseSqlite base_;
  std::string ruta_;  // named by a missing table's message
};

// "file:" URI of a path, so that no part of a file name is read as an option.
std::string UriDe(const std::string& ruta) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : ruta) {
    bool libre = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~' || c == '/';
    if (libre) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "?mode=ro";
}

}  // namespace

void ErrorSqlite(sqlite3* db) {
  int numero = sqlite3_extended_errcode(db);
  throw ErrorEjecucion(numero, DescripcionSqlite(numero, sqlite3_errmsg(db)));
}

void ErrorSqlite(int codigo) { throw ErrorEjecucion(codigo, DescripcionSqlite(codigo, "")); }

std::optional<std::string> TablaQueFalta(sqlite3* db) {
  constexpr std::string_view falta = "no such table: ";
  std::string_view m = sqlite3_errmsg(db);
  if (m.substr(0, falta.size()) != falta) return std::nullopt;
  std::string_view tabla = m.substr(falta.size());
  if (auto punto = tabla.find('.'); punto != std::string_view::npos) tabla.remove_prefix(punto + 1);
  return std::string(tabla);
}

std::unique_ptr<CursorProveedor> CursorSqliteDe(BaseSqlite base, sqlite3_stmt* st,
                                                const std::vector<Valor>& parametros) {
  sqlite3* db = base.get();
  if (st == nullptr) throw ErrorEjecucion(SQLITE_MISUSE, "No hay consulta que ejecutar.");
  auto cursor = std::make_unique<CursorSqlite>(std::move(base), st);
  if (static_cast<std::size_t>(sqlite3_bind_parameter_count(st)) != parametros.size())
    throw ErrorEjecucion(SQLITE_RANGE, "La consulta espera " + std::to_string(sqlite3_bind_parameter_count(st)) +
                                           " parámetros y recibió " + std::to_string(parametros.size()) + ".");
  for (std::size_t i = 0; i < parametros.size(); ++i) Enlaza(db, st, static_cast<int>(i + 1), parametros[i]);
  cursor->Empieza();
  return cursor;
}

std::unique_ptr<Proveedor> AbreSqlite(const CadenaConexion& cadena) {
  // The database password of an Access file has no meaning for SQLite.
  std::string ruta = cadena.ValorO("Data Source");
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(UriDe(ruta).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  BaseSqlite base(db, sqlite3_close_v2);
  if (rc != SQLITE_OK) {
    int numero = db ? sqlite3_extended_errcode(db) : rc;
    std::string mensaje = DescripcionSqlite(numero, db ? sqlite3_errmsg(db) : "");
    if (mensaje.ends_with('.')) mensaje.pop_back();
    throw ErrorEjecucion(numero, mensaje + ": '" + ruta + "'");
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, EsperaOcupadaMs);
  return std::make_unique<ProveedorSqlite>(std::move(base), ruta);
}

}  // namespace velorina
