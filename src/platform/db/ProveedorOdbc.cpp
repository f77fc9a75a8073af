#include "ProveedorOdbc.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <mutex>

#include "../Errores.h"
#include "../Texto.h"

namespace velorina {

namespace {

// ---- text between the program (UTF-8) and the driver manager (UTF-16)

using TextoW = std::basic_string<SQLWCHAR>;

TextoW AUtf16(std::string_view s) {
  TextoW r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    i += LeeCodigoUtf8(s, i, cp);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      r += static_cast<SQLWCHAR>(0xD800 + (cp >> 10));
      r += static_cast<SQLWCHAR>(0xDC00 + (cp & 0x3FF));
    } else {
      r += static_cast<SQLWCHAR>(cp);
    }
  }
  return r;
}

void AgregaUtf8(const SQLWCHAR* w, std::size_t n, std::string& d) {
  for (std::size_t i = 0; i < n; ++i) {
    char32_t cp = w[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (w[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    AgregaCodigoUtf8(cp, d);
  }
}

std::string AUtf8(const SQLWCHAR* w, std::size_t n) {
  std::string r;
  AgregaUtf8(w, n, r);
  return r;
}

std::string AUtf8(const SQLWCHAR* w) {
  std::size_t n = 0;
  while (w[n]) ++n;
  return AUtf8(w, n);
}

bool Bien(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// ---- errors: the driver's number and message, without secrets

[[noreturn]] void ErrorOdbc(SQLSMALLINT tipo, SQLHANDLE h, const std::vector<std::string>& secretos,
                            const std::string& contexto = {}) {
  SQLWCHAR estado[6] = {};
  SQLWCHAR mensaje[2048] = {};
  SQLINTEGER nativo = 0;
  SQLSMALLINT largo = 0;
  std::string texto;
  int numero = ErrProveedorSinNumero;
  if (h != SQL_NULL_HANDLE &&
      Bien(SQLGetDiagRecW(tipo, h, 1, estado, &nativo, mensaje, static_cast<SQLSMALLINT>(std::size(mensaje)), &largo))) {
    texto = AUtf8(mensaje);
    if (nativo != 0) numero = nativo;
  }
  if (texto.empty()) texto = "Error del controlador ODBC";
  if (!contexto.empty()) texto = contexto + ": " + texto;
  throw ErrorEjecucion(numero, SinSecretos(std::move(texto), secretos));
}

// ---- handles

struct Entorno {
  SQLHENV h = SQL_NULL_HENV;
  Entorno() {
    if (!Bien(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
      throw ErrorEjecucion(ErrProveedorSinNumero, "No se pudo iniciar el administrador de controladores ODBC.");
    SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  }
  ~Entorno() { SQLFreeHandle(SQL_HANDLE_ENV, h); }
  Entorno(const Entorno&) = delete;
  Entorno& operator=(const Entorno&) = delete;
};

std::shared_ptr<Entorno> ElEntorno() {
  static std::mutex cerrojo;
  static std::weak_ptr<Entorno> actual;
  std::lock_guard<std::mutex> g(cerrojo);
  auto e = actual.lock();
  if (!e) {
    e = std::make_shared<Entorno>();
    actual = e;
  }
  return e;
}

struct Enlace {
  std::shared_ptr<Entorno> entorno;
  SQLHDBC h = SQL_NULL_HDBC;
  bool conectado = false;
  std::vector<std::string> secretos;
  explicit Enlace(std::shared_ptr<Entorno> e) : entorno(std::move(e)) {
    if (!Bien(SQLAllocHandle(SQL_HANDLE_DBC, entorno->h, &h)))
      ErrorOdbc(SQL_HANDLE_ENV, entorno->h, {});
  }
  ~Enlace() {
    if (conectado) SQLDisconnect(h);
    SQLFreeHandle(SQL_HANDLE_DBC, h);
  }
  Enlace(const Enlace&) = delete;
  Enlace& operator=(const Enlace&) = delete;
};

// ---- values

enum class Clase { Texto, Entero, Fecha, Moneda };

Clase ClaseDeTipo(SQLSMALLINT tipo) {
  switch (tipo) {
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIMESTAMP:
      return Clase::Fecha;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
      return Clase::Moneda;
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_BIT:
      return Clase::Entero;
    default:
      return Clase::Texto;
  }
}

// One parameter's buffer, kept while the statement may run again.
struct Parametro {
  TextoW texto;
  std::string ansi;
  SQLBIGINT entero = 0;
  SQL_DATE_STRUCT fecha{};
  SQLLEN indicador = 0;
};

class CursorOdbc final : public CursorProveedor {
 public:
  CursorOdbc(std::shared_ptr<Enlace> enlace, const std::string& sql, const std::vector<Valor>& parametros)
      : enlace_(std::move(enlace)) {
    if (!Bien(SQLAllocHandle(SQL_HANDLE_STMT, enlace_->h, &st_))) ErrorOdbc(SQL_HANDLE_DBC, enlace_->h, Secretos());
    TextoW w = AUtf16(sql);
    if (!Bien(SQLPrepareW(st_, w.data(), static_cast<SQLINTEGER>(w.size())))) Falla();
    SQLSMALLINT esperados = 0;
    if (Bien(SQLNumParams(st_, &esperados)) && static_cast<std::size_t>(esperados) != parametros.size())
      throw ErrorEjecucion(ErrProveedorSinNumero, "La consulta espera " + std::to_string(esperados) +
                                                      " parámetros y recibió " + std::to_string(parametros.size()) +
                                                      ".");
    parametros_.resize(parametros.size());
    for (std::size_t i = 0; i < parametros.size(); ++i) Enlaza(i, parametros[i]);
    Ejecuta();
    Describe();
  }

  ~CursorOdbc() override { SQLFreeHandle(SQL_HANDLE_STMT, st_); }
  CursorOdbc(const CursorOdbc&) = delete;
  CursorOdbc& operator=(const CursorOdbc&) = delete;

 protected:
  bool Avanza() override {
    if (nombres_.empty()) return false;  // not a query: no rows
    SQLRETURN rc = SQLFetch(st_);
    if (rc == SQL_NO_DATA) return false;
    if (!Bien(rc)) Falla();
    for (std::size_t i = 0; i < clases_.size(); ++i) Lee(i);
    return true;
  }

  void Reinicia() override {
    SQLCloseCursor(st_);
    Ejecuta();
  }

  const Valor& ValorEn(int indice) override { return fila_[static_cast<std::size_t>(indice)]; }

 private:
  std::shared_ptr<Enlace> enlace_;  // the connection lives while its rows are read
  SQLHSTMT st_ = SQL_NULL_HSTMT;
  std::vector<Parametro> parametros_;
  std::vector<Clase> clases_;
  std::vector<Valor> fila_;
  std::vector<SQLWCHAR> trozo_ = std::vector<SQLWCHAR>(4096);
  TextoW largo_;  // a text longer than one piece

  const std::vector<std::string>& Secretos() const { return enlace_->secretos; }
  [[noreturn]] void Falla() { ErrorOdbc(SQL_HANDLE_STMT, st_, Secretos()); }

  void Ejecuta() {
    SQLRETURN rc = SQLExecute(st_);
    if (!Bien(rc) && rc != SQL_NO_DATA) Falla();
  }

  void Describe() {
    SQLSMALLINT n = 0;
    if (!Bien(SQLNumResultCols(st_, &n))) Falla();
    for (SQLSMALLINT i = 1; i <= n; ++i) {
      SQLWCHAR nombre[256] = {};
      SQLSMALLINT largo = 0, tipo = 0, decimales = 0, nulos = 0;
      SQLULEN tamano = 0;
      if (!Bien(SQLDescribeColW(st_, i, nombre, static_cast<SQLSMALLINT>(std::size(nombre)), &largo, &tipo, &tamano,
                                &decimales, &nulos)))
        Falla();
      nombres_.push_back(AUtf8(nombre));
      clases_.push_back(ClaseDeTipo(tipo));
    }
    fila_.resize(clases_.size());
  }

  void Enlaza(std::size_t i, const Valor& v) {
    Parametro& p = parametros_[i];
    auto n = static_cast<SQLUSMALLINT>(i + 1);
    SQLRETURN rc;
    if (v.EsNulo()) {
      p.indicador = SQL_NULL_DATA;
      rc = SQLBindParameter(st_, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &p.indicador);
    } else if (const std::int64_t* e = v.Entero()) {
      p.entero = *e;
      rc = SQLBindParameter(st_, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &p.entero, 0, nullptr);
    } else if (const Fecha* f = v.ComoFechaSiEs()) {
      p.fecha = {static_cast<SQLSMALLINT>(f->anio), static_cast<SQLUSMALLINT>(f->mes),
                 static_cast<SQLUSMALLINT>(f->dia)};
      rc = SQLBindParameter(st_, n, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &p.fecha, 0, nullptr);
    } else if (const Moneda* m = v.ComoMonedaSiEs()) {
      p.ansi = TextoPlano(*m);
      p.indicador = static_cast<SQLLEN>(p.ansi.size());
      rc = SQLBindParameter(st_, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 19, 4, p.ansi.data(), 0, &p.indicador);
    } else {
      p.texto = AUtf16(*v.Texto());
      p.indicador = static_cast<SQLLEN>(p.texto.size() * sizeof(SQLWCHAR));
      SQLULEN tamano = p.texto.empty() ? 1 : p.texto.size();
      rc = SQLBindParameter(st_, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, tamano, 0, p.texto.data(),
                            p.indicador, &p.indicador);
    }
    if (!Bien(rc)) Falla();
  }

  void Lee(std::size_t i) {
    auto col = static_cast<SQLUSMALLINT>(i + 1);
    SQLLEN ind = 0;
    switch (clases_[i]) {
      case Clase::Entero: {
        SQLBIGINT n = 0;
        if (!Bien(SQLGetData(st_, col, SQL_C_SBIGINT, &n, 0, &ind))) Falla();
        fila_[i] = ind == SQL_NULL_DATA ? Valor(Nulo{}) : Valor(static_cast<std::int64_t>(n));
        return;
      }
      case Clase::Fecha: {
        SQL_TIMESTAMP_STRUCT t{};
        if (!Bien(SQLGetData(st_, col, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &ind))) Falla();
        fila_[i] = ind == SQL_NULL_DATA ? Valor(Nulo{}) : Valor(Fecha{t.year, t.month, t.day});
        return;
      }
      case Clase::Moneda: {
        char texto[128] = {};
        if (!Bien(SQLGetData(st_, col, SQL_C_CHAR, texto, sizeof texto, &ind))) Falla();
        fila_[i] = ind == SQL_NULL_DATA ? Valor(Nulo{}) : MonedaDeTexto(texto);
        return;
      }
      case Clase::Texto: LeeTexto(col, fila_[i]); return;
    }
  }

  // Long texts come in pieces of whole UTF-16 units; a surrogate pair may be
  // split between two pieces, so the pieces are joined before conversion.
  void LeeTexto(SQLUSMALLINT col, Valor& destino) {
    largo_.clear();
    for (;;) {
      SQLLEN ind = 0;
      SQLRETURN rc = SQLGetData(st_, col, SQL_C_WCHAR, trozo_.data(),
                                static_cast<SQLLEN>(trozo_.size() * sizeof(SQLWCHAR)), &ind);
      if (rc == SQL_NO_DATA) break;
      if (!Bien(rc)) Falla();
      if (ind == SQL_NULL_DATA) {
        destino = Valor(Nulo{});
        return;
      }
      std::size_t cabe = trozo_.size() - 1;
      std::size_t n = (ind == SQL_NO_TOTAL || static_cast<std::size_t>(ind) / sizeof(SQLWCHAR) > cabe)
                          ? cabe
                          : static_cast<std::size_t>(ind) / sizeof(SQLWCHAR);
      if (rc == SQL_SUCCESS && largo_.empty()) {
        destino = Valor(AUtf8(trozo_.data(), n));
        return;
      }
      largo_.append(trozo_.data(), n);
      if (rc == SQL_SUCCESS) break;
    }
    destino = Valor(AUtf8(largo_.data(), largo_.size()));
  }
};

class ProveedorOdbc final : public Proveedor {
 public:
  explicit ProveedorOdbc(std::shared_ptr<Enlace> enlace) : enlace_(std::move(enlace)) {}
  std::unique_ptr<CursorProveedor> Ejecuta(const std::string& sql, const std::vector<Valor>& parametros) override {
    auto cursor = std::make_unique<CursorOdbc>(enlace_, sql, parametros);
    cursor->Empieza();
    return cursor;
  }

 private:
  std::shared_ptr<Enlace> enlace_;
};

// ---- finding the data source or driver

// A value for an ODBC connection string, in braces when it needs them.
std::string Llaves(const std::string& v) {
  bool simple = v.find_first_of(";{}=") == std::string::npos && (v.empty() || (v.front() != ' ' && v.back() != ' '));
  if (simple) return v;
  std::string r = "{";
  for (char c : v) {
    r += c;
    if (c == '}') r += '}';
  }
  return r + "}";
}

struct Origen {
  std::string nombre;
  std::string controlador;
};

std::vector<Origen> OrigenesDeDatos(SQLHENV env) {
  std::vector<Origen> r;
  SQLWCHAR nombre[512], descripcion[512];
  SQLSMALLINT ln = 0, ld = 0;
  for (SQLUSMALLINT dir = SQL_FETCH_FIRST;
       Bien(SQLDataSourcesW(env, dir, nombre, 512, &ln, descripcion, 512, &ld)); dir = SQL_FETCH_NEXT)
    r.push_back({AUtf8(nombre), AUtf8(descripcion)});
  return r;
}

std::vector<std::string> Controladores(SQLHENV env) {
  std::vector<std::string> r;
  SQLWCHAR nombre[512], atributos[2048];
  SQLSMALLINT ln = 0, la = 0;
  for (SQLUSMALLINT dir = SQL_FETCH_FIRST; Bien(SQLDriversW(env, dir, nombre, 512, &ln, atributos, 2048, &la));
       dir = SQL_FETCH_NEXT)
    r.push_back(AUtf8(nombre));
  return r;
}

bool Contiene(const std::string& texto, const char* parte) {
  return MayusculasAscii(texto).find(parte) != std::string::npos;
}

// Keys the psqlODBC driver understands: server-side cursors, so rows stream.
constexpr const char* PsqlFlujo = ";UseDeclareFetch=1;Fetch=2000";

std::string CadenaOdbc(Entorno& entorno, const CadenaConexion& c) {
  std::string servidor = std::string(Trim(c.ValorO("Data Source")));
  std::string catalogo = c.ValorO("Initial Catalog");
  std::string credenciales = ";UID=" + Llaves(c.ValorO("User ID")) + ";PWD=" + Llaves(c.ValorO("Password"));
  std::string base = catalogo.empty() ? std::string() : ";DATABASE=" + Llaves(catalogo);
  std::string buscado = MayusculasAscii(servidor);
  for (const Origen& o : OrigenesDeDatos(entorno.h)) {
    if (MayusculasAscii(o.nombre) != buscado) continue;
    std::string r = "DSN=" + Llaves(o.nombre) + credenciales + base;
    if (Contiene(o.controlador, "POSTGRES") || Contiene(o.controlador, "PSQLODBC")) r += PsqlFlujo;
    return r;
  }
  for (const std::string& d : Controladores(entorno.h))
    if (Contiene(d, "FREETDS") || Contiene(d, "SQL SERVER"))
      return "DRIVER=" + Llaves(d) + ";SERVER=" + Llaves(servidor) + base + credenciales;
  throw ErrorEjecucion(ErrProveedorSinNumero,
                       "No hay un origen de datos ODBC llamado '" + servidor +
                           "' ni un controlador ODBC de SQL Server instalado (FreeTDS u ODBC Driver 17/18 for SQL "
                           "Server).");
}

// psqlODBC ignores the read-only access mode: the server is told instead.
void SoloLectura(Enlace& enlace) {
  SQLWCHAR nombre[128] = {};
  SQLSMALLINT largo = 0;
  if (!Bien(SQLGetInfoW(enlace.h, SQL_DBMS_NAME, nombre, sizeof nombre, &largo)) ||
      !Contiene(AUtf8(nombre), "POSTGRES"))
    return;
  SQLHSTMT st = SQL_NULL_HSTMT;
  if (!Bien(SQLAllocHandle(SQL_HANDLE_STMT, enlace.h, &st))) ErrorOdbc(SQL_HANDLE_DBC, enlace.h, enlace.secretos);
  TextoW sql = AUtf16("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
  SQLRETURN rc = SQLExecDirectW(st, sql.data(), static_cast<SQLINTEGER>(sql.size()));
  if (!Bien(rc)) {
    std::unique_ptr<void, void (*)(void*)> libera(st, [](void* h) { SQLFreeHandle(SQL_HANDLE_STMT, h); });
    ErrorOdbc(SQL_HANDLE_STMT, st, enlace.secretos);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
}

}  // namespace

std::unique_ptr<Proveedor> AbreOdbc(const CadenaConexion& c) {
  auto entorno = ElEntorno();
  std::string cadena = CadenaOdbc(*entorno, c);
  auto enlace = std::make_shared<Enlace>(entorno);
  enlace->secretos = {cadena, c.ValorO("Password")};
  // The system only reads; the driver is told so.
  SQLSetConnectAttr(enlace->h, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
  SQLSetConnectAttr(enlace->h, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
  TextoW w = AUtf16(cadena);
  SQLSMALLINT largo = 0;
  SQLRETURN rc = SQLDriverConnectW(enlace->h, nullptr, w.data(), static_cast<SQLSMALLINT>(w.size()), nullptr, 0,
                                   &largo, SQL_DRIVER_NOPROMPT);
  if (!Bien(rc)) ErrorOdbc(SQL_HANDLE_DBC, enlace->h, enlace->secretos);
  enlace->conectado = true;
  SoloLectura(*enlace);
  return std::make_unique<ProveedorOdbc>(std::move(enlace));
}

}  // namespace velorina
