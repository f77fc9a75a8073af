// The floor the server path is measured against: a bare ODBC client that
// runs each query given on a connection of its own to its database, all at
// once, as the export reads its queries, and fetches every column of every
// row into bound arrays, asking the driver for what the provider asks (connection
// keys, session settings, block size, C types and widths), and nothing else.
//
//   velorina-piso [--entrega] DSN USUARIO BASE SQL [BASE SQL...]     (password in VELORINA_PISO_CLAVE)
//
// With --entrega each query's blocks are fetched ahead by the provider's own
// reader (LectorBloques.h) into its sets of arrays, on a thread of their own,
// and the query's thread copies every value out of them and does nothing
// else: the least a client that reads its rows beside the driver's thread,
// as the provider does, can cost.
//
// Prints the rows of each query. Not part of the test run: bench/servidor.sh.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../src/platform/db/odbc/AjustesOdbc.h"
#include "../src/platform/db/odbc/LectorBloques.h"

namespace {

using namespace velorina::odbc;

bool Bien(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The SQL here is ASCII.
std::vector<SQLWCHAR> W(const std::string& s) { return {s.begin(), s.end()}; }

[[noreturn]] void Falla(SQLSMALLINT tipo, SQLHANDLE h, const char* donde) {
  SQLCHAR estado[6] = {}, mensaje[512] = {};
  SQLINTEGER nativo = 0;
  SQLSMALLINT largo = 0;
  SQLGetDiagRecA(tipo, h, 1, estado, &nativo, mensaje, sizeof mensaje, &largo);
  throw std::runtime_error(std::string(donde) + ": " + reinterpret_cast<char*>(estado) + " " +
                           reinterpret_cast<char*>(mensaje));
}

struct Columna {
  SQLSMALLINT tipoC;
  SQLLEN ancho;
};

// The provider's C type and width for a column (a text as UTF-8, psqlODBC
// under a UTF-8 locale; see CursorOdbc's Describe).
Columna Enlace(SQLSMALLINT tipo, SQLULEN tamano) {
  switch (tipo) {
    case SQL_TYPE_DATE: case SQL_TYPE_TIMESTAMP: case SQL_DATE: case SQL_TIMESTAMP:
      return {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)};
    case SQL_NUMERIC: case SQL_DECIMAL: case SQL_FLOAT: case SQL_REAL: case SQL_DOUBLE:
      return {SQL_C_CHAR, kBytesNumero};
    case SQL_INTEGER: case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIGINT: case SQL_BIT:
      return {SQL_C_SBIGINT, sizeof(SQLBIGINT)};
    default:
      // As wide as the provider binds it; a longer value is cut here.
      if (tamano == 0 || tamano > kCaracteresEnlazados) tamano = kCaracteresEnlazados;
      return {SQL_C_CHAR, static_cast<SQLLEN>(4 * tamano + 1)};
  }
}

struct Manejadores {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT st = SQL_NULL_HSTMT;
  ~Manejadores() {
    if (st) SQLFreeHandle(SQL_HANDLE_STMT, st);
    if (dbc) {
      SQLDisconnect(dbc);
      SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
};

constexpr std::size_t Alinea(std::size_t n) {
  return (n + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
}

long long Consulta(const std::string& cadena, const std::string& sql, bool entrega) {
  Manejadores m;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m.env);
  SQLSetEnvAttr(m.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, m.env, &m.dbc);
  SQLSetConnectAttr(m.dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
  auto wc = W(cadena);
  SQLSMALLINT largo = 0;
  {
    // One login at a time, as the provider logs on.
    static std::mutex entrando;
    std::lock_guard<std::mutex> turno(entrando);
    if (!Bien(SQLDriverConnectW(m.dbc, nullptr, wc.data(), static_cast<SQLSMALLINT>(wc.size()), nullptr, 0, &largo,
                                SQL_DRIVER_NOPROMPT)))
      Falla(SQL_HANDLE_DBC, m.dbc, "conexión");
  }
  for (const char* orden : kSesionPostgres) {
    SQLHSTMT s = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, m.dbc, &s);
    auto w = W(orden);
    const bool bien = Bien(SQLExecDirectW(s, w.data(), static_cast<SQLINTEGER>(w.size())));
    SQLFreeHandle(SQL_HANDLE_STMT, s);
    if (!bien) throw std::runtime_error(orden);
  }
  SQLSetConnectAttr(m.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);

  SQLAllocHandle(SQL_HANDLE_STMT, m.dbc, &m.st);
  SQLSetStmtAttr(m.st, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
  SQLSetStmtAttr(m.st, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0);
  auto ws = W(sql);
  if (!Bien(SQLPrepareW(m.st, ws.data(), static_cast<SQLINTEGER>(ws.size()))) || !Bien(SQLExecute(m.st)))
    Falla(SQL_HANDLE_STMT, m.st, "consulta");

  SQLSMALLINT n = 0;
  SQLNumResultCols(m.st, &n);
  // Every column's arrays in one set, kJuegos sets handed over in turn with
  // --entrega (the driver told which through the bind offset), as the
  // provider lays them out.
  const int juegos = entrega ? kJuegos : 1;
  std::vector<Columna> columnas;
  std::vector<std::size_t> datos, indicadores;
  std::size_t tamano = 0;
  for (SQLSMALLINT i = 1; i <= n; ++i) {
    SQLWCHAR nombre[256];
    SQLSMALLINT ln = 0, tipo = 0, dec = 0, nulos = 0;
    SQLULEN ancho = 0;
    if (!Bien(SQLDescribeColW(m.st, i, nombre, 256, &ln, &tipo, &ancho, &dec, &nulos)))
      Falla(SQL_HANDLE_STMT, m.st, "columna");
    columnas.push_back(Enlace(tipo, ancho));
    datos.push_back(tamano);
    tamano += Alinea(static_cast<std::size_t>(columnas.back().ancho) * kFilasBloque);
    indicadores.push_back(tamano);
    tamano += Alinea(sizeof(SQLLEN) * kFilasBloque);
  }
  std::vector<std::max_align_t> memoria(tamano * static_cast<std::size_t>(juegos) / sizeof(std::max_align_t) + 1);
  auto* base = reinterpret_cast<char*>(memoria.data());
  SQLULEN traidas = 0, desplazamiento = 0;
  std::vector<SQLUSMALLINT> estados(kFilasBloque);
  SQLSetStmtAttr(m.st, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
  SQLSetStmtAttr(m.st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kFilasBloque), 0);
  SQLSetStmtAttr(m.st, SQL_ATTR_ROWS_FETCHED_PTR, &traidas, 0);
  SQLSetStmtAttr(m.st, SQL_ATTR_ROW_STATUS_PTR, estados.data(), 0);
  if (entrega) SQLSetStmtAttr(m.st, SQL_ATTR_ROW_BIND_OFFSET_PTR, &desplazamiento, 0);
  for (SQLSMALLINT i = 0; i < n; ++i)
    if (!Bien(SQLBindCol(m.st, static_cast<SQLUSMALLINT>(i + 1), columnas[i].tipoC, base + datos[i],
                         columnas[i].ancho, reinterpret_cast<SQLLEN*>(base + indicadores[i]))))
      Falla(SQL_HANDLE_STMT, m.st, "enlace");

  // Each value of each row copied out of a set.
  auto copia = [&](const char* juego, SQLULEN filas, std::string& valor) {
    for (SQLULEN f = 0; f < filas; ++f)
      for (std::size_t c = 0; c < columnas.size(); ++c) {
        SQLLEN ind;
        std::memcpy(&ind, juego + indicadores[c] + sizeof(SQLLEN) * f, sizeof ind);
        if (ind == SQL_NULL_DATA) continue;
        const char* v = juego + datos[c] + static_cast<std::size_t>(columnas[c].ancho) * f;
        const bool texto = columnas[c].tipoC == SQL_C_CHAR;
        const SQLLEN cabe = texto ? columnas[c].ancho - 1 : columnas[c].ancho;
        valor.assign(v, static_cast<std::size_t>(texto && ind >= 0 && ind < cabe ? ind : cabe));
      }
  };
  // The next block into set j, as the provider fetches it.
  std::vector<SQLULEN> obtenidas(static_cast<std::size_t>(juegos));
  auto trae = [&](int j) -> SQLRETURN {
    desplazamiento = tamano * static_cast<std::size_t>(j);
    const SQLRETURN rc = SQLFetch(m.st);
    if (rc == SQL_NO_DATA) return rc;
    if (!Bien(rc)) Falla(SQL_HANDLE_STMT, m.st, "lectura");
    obtenidas[static_cast<std::size_t>(j)] = traidas;
    return traidas == 0 ? SQL_NO_DATA : rc;
  };
  long long filas = 0;
  std::string valor;
  int j = 0;
  SQLRETURN rc = trae(0);
  std::unique_ptr<Lector> lector;
  if (entrega && rc != SQL_NO_DATA) lector = std::make_unique<Lector>(trae, 0);
  while (rc != SQL_NO_DATA) {
    filas += static_cast<long long>(obtenidas[static_cast<std::size_t>(j)]);
    if (!lector) {
      rc = trae(0);
      continue;
    }
    copia(base + tamano * static_cast<std::size_t>(j), obtenidas[static_cast<std::size_t>(j)], valor);
    j = lector->Siguiente(rc);
  }
  lector.reset();
  SQLCloseCursor(m.st);
  SQLEndTran(SQL_HANDLE_DBC, m.dbc, SQL_COMMIT);
  return filas;
}

}  // namespace

int main(int argc, char** argv) {
  // psqlODBC hands SQL_C_CHAR over without a detour through wide characters
  // only when the locale's encoding is the connection's; in the "C" locale
  // it converts every text, which the exporter's profile never shows.
  std::setlocale(LC_CTYPE, "");
  const bool entrega = argc > 1 && std::strcmp(argv[1], "--entrega") == 0;
  if (entrega) {
    --argc;
    ++argv;
  }
  if (argc < 5 || (argc - 3) % 2 != 0) {
    std::fprintf(stderr, "uso: velorina-piso [--entrega] DSN USUARIO BASE SQL [BASE SQL...]\n");
    return 2;
  }
  const char* clave = std::getenv("VELORINA_PISO_CLAVE");
  // As the provider writes it for a data source of psqlODBC.
  auto cadena = [&](const char* base) {
    return std::string("DSN=") + argv[1] + ";UID=" + argv[2] + ";PWD=" + (clave ? clave : "") +
           ";DATABASE=" + base + kPsqlFlujo;
  };
  const int consultas = (argc - 3) / 2;
  std::vector<long long> filas(static_cast<std::size_t>(consultas));
  std::vector<std::exception_ptr> errores(static_cast<std::size_t>(consultas));
  std::vector<std::thread> hilos;
  for (int i = 0; i < consultas; ++i)
    hilos.emplace_back([&, i] {
      try {
        filas[static_cast<std::size_t>(i)] = Consulta(cadena(argv[3 + 2 * i]), argv[4 + 2 * i], entrega);
      } catch (...) {
        errores[static_cast<std::size_t>(i)] = std::current_exception();
      }
    });
  for (auto& h : hilos) h.join();
  int estado = 0;
  for (int i = 0; i < consultas; ++i) {
    try {
      if (errores[static_cast<std::size_t>(i)]) std::rethrow_exception(errores[static_cast<std::size_t>(i)]);
      std::printf("%lld\n", filas[static_cast<std::size_t>(i)]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "velorina-piso: %s\n", e.what());
      estado = 1;
    }
  }
  return estado;
}
