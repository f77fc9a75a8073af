#include "ProveedorOdbc.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "../../Errores.h"
#include "../../Texto.h"
#include "AjustesOdbc.h"
#include "CursorOdbc.h"
#include "EnlaceOdbc.h"

namespace velorina {

namespace {

using namespace odbc;

// A query of the probe: every row read, the values of each kept as text
// (Null as an empty optional).
std::vector<std::vector<std::optional<std::string>>> LeeTodo(const std::shared_ptr<Enlace>& enlace,
                                                           const std::string& sql) {
  auto c = CursorOdbc(enlace, sql, {});
  std::vector<std::vector<std::optional<std::string>>> filas;
  for (; !c->Eof(); c->MoveNext()) {
    auto& f = filas.emplace_back();
    for (std::size_t i = 0; i < c->NumeroCampos(); ++i) {
      const Valor& v = c->Campo(static_cast<int>(i));
      f.push_back(v.EsNulo() ? std::nullopt : std::optional<std::string>(ComoTexto(v)));
    }
  }
  return filas;
}

std::string Cita(const std::string& nombre, char comilla) {
  std::string r(1, comilla);
  for (char c : nombre) {
    r += c;
    if (c == comilla) r += c;
  }
  return r + comilla;
}

// How '=' compares text in this database, asked of the server itself: of
// literals, and of one column of each kind and collation of text column the
// user can read, since a column may compare otherwise than a literal
// (CHAR pads with blanks; a column may carry its own collation). Rules that
// differ between them are left unknown.
ReglasTexto SondeaReglas(const std::shared_ptr<Enlace>& enlace) {
  const char* prueba = "SELECT CASE WHEN k = 'A' THEN 1 ELSE 0 END, CASE WHEN k = 'a ' THEN 1 ELSE 0 END FROM ";
  auto respuesta = [&](const std::string& desde) -> std::optional<std::pair<bool, bool>> {
    auto filas = LeeTodo(enlace, prueba + desde);
    if (filas.size() != 1 || filas[0].size() != 2 || !filas[0][0] || !filas[0][1]) return std::nullopt;
    return std::pair<bool, bool>{*filas[0][0] == "1", *filas[0][1] == "1"};
  };
  try {
    auto literal = respuesta("(SELECT 'a' AS k) x");
    if (!literal) return {};
    char comilla = '"';
    SQLWCHAR q[4] = {};
    SQLSMALLINT largo = 0;
    if (Bien(SQLGetInfoW(enlace->h, SQL_IDENTIFIER_QUOTE_CHAR, q, sizeof q, &largo)) && q[0] > 0x20 && q[0] < 0x7F)
      comilla = static_cast<char>(q[0]);
    auto columnas = LeeTodo(
        enlace,
        "SELECT TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, DATA_TYPE, COLLATION_NAME FROM INFORMATION_SCHEMA.COLUMNS "
        "WHERE LOWER(DATA_TYPE) IN ('char','varchar','nchar','nvarchar','text','ntext','character','character "
        "varying','bpchar') AND LOWER(TABLE_SCHEMA) NOT IN ('pg_catalog','information_schema','sys')");
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> vistos;
    for (const auto& c : columnas) {
      if (c.size() != 5 || !c[0] || !c[1] || !c[2]) continue;
      std::pair<std::optional<std::string>, std::optional<std::string>> clase{c[3], c[4]};
      if (std::find(vistos.begin(), vistos.end(), clase) != vistos.end()) continue;
      vistos.push_back(clase);
      // The literal takes the column's type and collation through the union.
      auto r = respuesta("(SELECT " + Cita(*c[2], comilla) + " AS k FROM " + Cita(*c[0], comilla) + "." +
                         Cita(*c[1], comilla) + " WHERE 1=0 UNION ALL SELECT 'a') x");
      if (r != literal) return {};
    }
    return {true, literal->first, literal->second};
  } catch (const ErrorEjecucion&) {
    return {};
  }
}

// The rules of the columns themselves: each is compared with literals that
// take its type and collation through a union (CHAR pads, a column may carry
// its own collation). Columns that answer differently leave the rules unknown.
ReglasTexto SondeaColumnas(const std::shared_ptr<Enlace>& enlace, const std::string& tabla,
                           const std::vector<std::string>& columnas) {
  if (columnas.empty()) return {};
  std::string casos, nombres, literales;
  for (std::size_t i = 0; i < columnas.size(); ++i) {
    const std::string k = "k" + std::to_string(i);
    casos += std::string(i ? ", " : "") + "CASE WHEN " + k + " = 'A' THEN 1 ELSE 0 END, CASE WHEN " + k +
             " = 'a ' THEN 1 ELSE 0 END";
    nombres += std::string(i ? ", " : "") + columnas[i] + " AS " + k;
    literales += std::string(i ? ", " : "") + "'a'";
  }
  try {
    auto filas = LeeTodo(enlace, "SELECT " + casos + " FROM (SELECT " + nombres + " FROM " + tabla +
                                     " WHERE 1=0 UNION ALL SELECT " + literales + ") x");
    if (filas.size() != 1 || filas[0].size() != 2 * columnas.size()) return {};
    for (std::size_t i = 2; i < filas[0].size(); ++i)
      if (filas[0][i] != filas[0][i % 2]) return {};
    if (!filas[0][0] || !filas[0][1]) return {};
    return {true, *filas[0][0] == "1", *filas[0][1] == "1"};
  } catch (const ErrorEjecucion&) {
    return {};
  }
}

// The name as the query writes it: a server may give it in its own case
// (PostgreSQL folds unquoted names to lower case).
std::string ComoEnLaConsulta(const std::string& sql, const std::string& nombre) {
  const std::string a = MayusculasAscii(sql), b = MayusculasAscii(nombre);
  auto letra = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t p = a.find(b); !b.empty() && p != std::string::npos; p = a.find(b, p + 1))
    if ((p == 0 || !letra(a[p - 1])) && (p + b.size() == a.size() || !letra(a[p + b.size()])))
      return sql.substr(p, b.size());
  return nombre;
}

class ProveedorOdbc final : public Proveedor {
 public:
  ProveedorOdbc(std::shared_ptr<Enlace> enlace, std::string base) : enlace_(std::move(enlace)), base_(std::move(base)) {}
  std::unique_ptr<CursorProveedor> Ejecuta(const std::string& sql, const std::vector<Valor>& parametros) override {
    try {
      return CursorOdbc(enlace_, sql, parametros);
    } catch (const TablaQueFaltaOdbc& e) {
      ErrorTablaNoEncontrada(ComoEnLaConsulta(sql, e.tabla), LugarTabla::BaseDeDatos, Base());
    }
  }
  // Asked once per connection.
  ReglasTexto Reglas() override {
    if (!reglas_) reglas_ = SondeaReglas(enlace_);
    return *reglas_;
  }
  // Asked once per table and columns.
  ReglasTexto ReglasDe(const std::string& tabla, const std::vector<std::string>& columnas) override {
    std::string clave = tabla;
    for (const std::string& c : columnas) clave += "," + c;
    auto it = reglasDe_.find(clave);
    if (it == reglasDe_.end()) it = reglasDe_.emplace(clave, SondeaColumnas(enlace_, tabla, columnas)).first;
    return it->second;
  }

 private:
  std::shared_ptr<Enlace> enlace_;
  std::string base_;  // the catalog the connection string names, if any
  std::optional<ReglasTexto> reglas_;

  // The database a missing table's message names: the one asked for, else
  // the data source's default, as the server tells it.
  std::string Base() {
    if (!base_.empty()) return base_;
    SQLWCHAR nombre[256] = {};
    SQLSMALLINT largo = 0;
    if (Bien(SQLGetInfoW(enlace_->h, SQL_DATABASE_NAME, nombre, sizeof nombre, &largo))) return AUtf8(nombre);
    return {};
  }
  std::map<std::string, ReglasTexto> reglasDe_;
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

// The SQL Server driver taken when no data source has the server's name.
// Windows (odbc32) always has "SQL Server"; Microsoft's "ODBC Driver 17/18
// for SQL Server" and the Native Client, when installed, speak newer
// protocols and come first, the newest first; Linux has FreeTDS (or
// Microsoft's driver). 0: not a SQL Server driver.
int Preferencia(const std::string& controlador) {
  const std::string d = MayusculasAscii(controlador);
  if (d.starts_with("ODBC DRIVER ") && d.ends_with(" FOR SQL SERVER"))
    return 100 + std::atoi(d.c_str() + std::strlen("ODBC DRIVER "));
  if (d.find("SQL SERVER NATIVE CLIENT") != std::string::npos) return 50;
  if (d == "SQL SERVER") return 20;
  return Contiene(d, "FREETDS") || Contiene(d, "SQL SERVER") ? 10 : 0;
}

std::string CadenaOdbc(Entorno& entorno, const CadenaConexion& c) {
  std::string servidor = std::string(Trim(c.ValorO("Data Source")));
  std::string catalogo = c.ValorO("Initial Catalog");
  std::string credenciales = ";UID=" + Llaves(c.ValorO("User ID")) + ";PWD=" + Llaves(c.ValorO("Password"));
  std::string base = catalogo.empty() ? std::string() : ";DATABASE=" + Llaves(catalogo);
  std::string buscado = MayusculasAscii(servidor);
  for (const Origen& o : OrigenesDeDatos(entorno.h)) {
    if (MayusculasAscii(o.nombre) != buscado) continue;
    std::string r = "DSN=" + Llaves(o.nombre) + credenciales + base;
    if (Contiene(o.controlador, "POSTGRES") || Contiene(o.controlador, "PSQLODBC")) r += kPsqlFlujo;
    return r;
  }
  std::string elegido;
  int mejor = 0;
  for (const std::string& d : Controladores(entorno.h))
    if (const int p = Preferencia(d); p > mejor) {
      mejor = p;
      elegido = d;
    }
  if (mejor > 0) {
    // Driver 18 encrypts by default and refuses the self-signed certificate
    // a SQL Server has out of the box; the older drivers, like SQLOLEDB,
    // encrypt only when the server asks.
    const std::string cifrado = mejor >= 118 ? ";Encrypt=no" : "";
    return "DRIVER=" + Llaves(elegido) + ";SERVER=" + Llaves(servidor) + base + credenciales + cifrado;
  }
  throw ErrorEjecucion(ErrProveedorSinNumero,
                       "No hay un origen de datos ODBC llamado '" + servidor +
                           "' ni un controlador ODBC de SQL Server instalado (FreeTDS u ODBC Driver 17/18 for SQL "
                           "Server).");
}

void EjecutaDirecto(Enlace& enlace, const char* texto) {
  SQLHSTMT st = SQL_NULL_HSTMT;
  if (!Bien(SQLAllocHandle(SQL_HANDLE_STMT, enlace.h, &st))) ErrorOdbc(SQL_HANDLE_DBC, enlace.h, enlace.secretos);
  std::unique_ptr<void, void (*)(void*)> libera(st, [](void* h) { SQLFreeHandle(SQL_HANDLE_STMT, h); });
  TextoW sql = AUtf16(texto);
  if (!Bien(SQLExecDirectW(st, sql.data(), static_cast<SQLINTEGER>(sql.size()))))
    ErrorOdbc(SQL_HANDLE_STMT, st, enlace.secretos);
}

// Whether the driver gives texts as UTF-8 when asked for SQL_C_CHAR, seen on
// letters beyond ASCII and outside the basic plane: psqlODBC does under a
// UTF-8 locale, other drivers and locales may give their own code page.
bool DaUtf8(Enlace& enlace) {
  static constexpr char kPrueba[] = "\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80";  // ñ€ and U+1F600
  SQLHSTMT st = SQL_NULL_HSTMT;
  if (!Bien(SQLAllocHandle(SQL_HANDLE_STMT, enlace.h, &st))) return false;
  std::unique_ptr<void, void (*)(void*)> libera(st, [](void* h) { SQLFreeHandle(SQL_HANDLE_STMT, h); });
  TextoW sql = AUtf16(std::string("SELECT '") + kPrueba + "'");
  char dato[64] = {};
  SQLLEN ind = 0;
  const bool bien = Bien(SQLExecDirectW(st, sql.data(), static_cast<SQLINTEGER>(sql.size()))) &&
                    Bien(SQLFetch(st)) && SQLGetData(st, 1, SQL_C_CHAR, dato, sizeof dato, &ind) == SQL_SUCCESS;
  SQLCloseCursor(st);
  return bien && ind == static_cast<SQLLEN>(sizeof kPrueba - 1) && std::memcmp(dato, kPrueba, sizeof kPrueba - 1) == 0;
}

// What the session and the driver need to know once connected.
void PreparaSesion(Enlace& enlace) {
  enlace.charUtf8 = DaUtf8(enlace);
  SQLUINTEGER extensiones = 0;
  SQLUSMALLINT setPos = SQL_FALSE;
  if (Bien(SQLGetInfoW(enlace.h, SQL_GETDATA_EXTENSIONS, &extensiones, sizeof extensiones, nullptr)) &&
      Bien(SQLGetFunctions(enlace.h, SQL_API_SQLSETPOS, &setPos)))
    enlace.getDataEnBloque = setPos == SQL_TRUE && (extensiones & SQL_GD_BLOCK) && (extensiones & SQL_GD_BOUND) &&
                             (extensiones & SQL_GD_ANY_COLUMN);
  SQLWCHAR nombre[128] = {};
  SQLSMALLINT largo = 0;
  if (!Bien(SQLGetInfoW(enlace.h, SQL_DBMS_NAME, nombre, sizeof nombre, &largo)) ||
      !Contiene(AUtf8(nombre), "POSTGRES"))
    return;
  for (const char* orden : kSesionPostgres) EjecutaDirecto(enlace, orden);
  // Under autocommit psqlODBC declares its cursors WITH HOLD, which has the
  // server run the whole query and store its result before the first row;
  // inside a transaction the rows stream as the query produces them.
  if (Bien(SQLSetConnectAttr(enlace.h, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
    enlace.transaccionDeLectura = true;
}

}  // namespace

std::unique_ptr<Proveedor> AbreOdbc(const CadenaConexion& c) {
  auto entorno = ElEntorno();
  std::string cadena = CadenaOdbc(*entorno, c);
  auto enlace = std::make_shared<Enlace>(entorno);
  enlace->secretos = {cadena};
  // The system only reads; the driver is told so.
  SQLSetConnectAttr(enlace->h, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
  SQLSetConnectAttr(enlace->h, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
  TextoW w = AUtf16(cadena);
  SQLSMALLINT largo = 0;
  SQLRETURN rc;
  {
    // One login at a time: psqlODBC asks setlocale for the locale's
    // encoding on each login and keeps the name it gets, which a second
    // login at once frees under it.
    static std::mutex entrando;
    std::lock_guard<std::mutex> turno(entrando);
    rc = SQLDriverConnectW(enlace->h, nullptr, w.data(), static_cast<SQLSMALLINT>(w.size()), nullptr, 0, &largo,
                           SQL_DRIVER_NOPROMPT);
  }
  if (!Bien(rc)) ErrorOdbc(SQL_HANDLE_DBC, enlace->h, enlace->secretos);
  enlace->conectado = true;
  PreparaSesion(*enlace);
  return std::make_unique<ProveedorOdbc>(std::move(enlace), std::string(Trim(c.ValorO("Initial Catalog"))));
}

}  // namespace velorina
