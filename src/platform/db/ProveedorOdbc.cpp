#include "ProveedorOdbc.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <optional>
#include <system_error>

#include "../Errores.h"
#include "../Texto.h"

namespace velorina {

namespace {

// ---- text between the program (UTF-8) and the driver manager (UTF-16)

using TextoW = std::basic_string<SQLWCHAR>;

TextoW AUtf16(std::string_view s) {
  TextoW r;
  AgregaUtf16(s, r);
  return r;
}

void AgregaUtf8(const SQLWCHAR* w, std::size_t n, std::string& d) {
  d.reserve(d.size() + n);
  for (std::size_t i = 0; i < n; ++i) {
    char32_t cp = w[i];
    if (cp < 0x80) {
      d.push_back(static_cast<char>(cp));
      continue;
    }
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
  // The statement whose rows are still being read, if any.
  const void* activo = nullptr;
  // SQLGetData on one row of a block of bound rows (SQLSetPos to it first).
  bool getDataEnBloque = false;
  // Each statement's rows read in a transaction of their own, ended when
  // its cursor closes (so psqlODBC's cursor needs no WITH HOLD).
  bool transaccionDeLectura = false;
  // The driver hands texts over as UTF-8 when asked for SQL_C_CHAR (seen
  // once per connection): bounded texts are then read without a detour
  // through UTF-16.
  bool charUtf8 = false;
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

// Rows come in blocks into bound arrays: one call to the driver per block,
// not one per value.
constexpr SQLULEN kFilasBloque = 256;
// A text column declared up to this many characters is bound whole (two
// UTF-16 units per character and the terminator: any character fits).
constexpr SQLULEN kCaracteresEnlazados = 1000;
// A longer or unbounded text is bound this wide; a longer value is read
// again whole with SQLGetData.
constexpr SQLLEN kUnidadesLargas = 256;
// Room for the text of any number the currency reads.
constexpr SQLLEN kBytesNumero = 64;

struct ColumnaOdbc {
  Clase clase = Clase::Texto;
  bool enlazada = true;
  bool larga = false;  // text without a bound that fits every value
  SQLSMALLINT tipoC = SQL_C_WCHAR;
  SQLLEN ancho = 0;  // bytes of one row's buffer
  std::size_t datos = 0;        // where its arrays start within a set of blocks
  std::size_t indicadores = 0;
};

// Reads blocks ahead on a thread of its own, into two sets of bound arrays
// taken in turn, so that the server produces the next block while the rows
// of this one are converted. `trae(j)` fetches the next block into set j and
// returns SQL_NO_DATA at the end; it throws the driver's error.
class Lector {
 public:
  Lector(std::function<SQLRETURN(int)> trae, int enUso) : trae_(std::move(trae)), enUso_(enUso) {
    lleno_[enUso] = true;
    siguiente_ = 1 - enUso;
    hilo_ = std::thread([this] { Corre(); });
  }
  ~Lector() {
    {
      std::lock_guard<std::mutex> g(m_);
      parar_ = true;
    }
    cv_.notify_all();
    hilo_.join();
  }
  Lector(const Lector&) = delete;
  Lector& operator=(const Lector&) = delete;

  // Gives the set in use back and waits for the next block: its set, and in
  // `rc` what the fetch returned.
  int Siguiente(SQLRETURN& rc) {
    std::unique_lock<std::mutex> l(m_);
    if (enUso_ >= 0) lleno_[enUso_] = false;
    enUso_ = -1;
    cv_.notify_all();
    const int j = siguiente_;
    cv_.wait(l, [&] { return lleno_[j] || terminado_; });
    if (!lleno_[j]) {  // the reader stopped at an error already handed over
      if (error_) std::rethrow_exception(error_);
      rc = SQL_NO_DATA;
      return j;
    }
    enUso_ = j;
    siguiente_ = 1 - j;
    if (errores_[j]) {
      lleno_[j] = false;
      enUso_ = -1;
      std::rethrow_exception(errores_[j]);
    }
    rc = rc_[j];
    return j;
  }

 private:
  void Corre() {
    for (int j = siguiente_;; j = 1 - j) {
      {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [&] { return parar_ || !lleno_[j]; });
        if (parar_) break;
      }
      SQLRETURN rc = SQL_ERROR;
      std::exception_ptr error;
      try {
        rc = trae_(j);
      } catch (...) {
        error = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> g(m_);
        rc_[j] = rc;
        errores_[j] = error;
        if (error) error_ = error;
        lleno_[j] = true;
      }
      cv_.notify_all();
      if (error || rc == SQL_NO_DATA) break;
    }
    std::lock_guard<std::mutex> g(m_);
    terminado_ = true;
    cv_.notify_all();
  }

  std::function<SQLRETURN(int)> trae_;
  std::mutex m_;
  std::condition_variable cv_;
  bool lleno_[2] = {false, false};
  SQLRETURN rc_[2] = {SQL_SUCCESS, SQL_SUCCESS};
  std::exception_ptr errores_[2], error_;
  int enUso_ = -1;
  int siguiente_ = 0;
  bool parar_ = false;
  bool terminado_ = false;
  std::thread hilo_;
};

class CursorOdbc final : public CursorProveedor {
 public:
  CursorOdbc(std::shared_ptr<Enlace> enlace, const std::string& sql, const std::vector<Valor>& parametros)
      : enlace_(std::move(enlace)) {
    // Refused before any call on the connection: the other statement's
    // blocks may be being fetched on its reader's thread.
    ExigeLibre();
    if (!Bien(SQLAllocHandle(SQL_HANDLE_STMT, enlace_->h, &st_))) ErrorOdbc(SQL_HANDLE_DBC, enlace_->h, Secretos());
    // A forward-only, read-only cursor: on SQL Server drivers a default
    // result set, the rows streamed without a server cursor.
    SQLSetStmtAttr(st_, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
    SQLSetStmtAttr(st_, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0);
    try {
      TextoW w = AUtf16(sql);
      if (!Bien(SQLPrepareW(st_, w.data(), static_cast<SQLINTEGER>(w.size())))) Falla();
      SQLSMALLINT esperados = 0;
      if (Bien(SQLNumParams(st_, &esperados)) && static_cast<std::size_t>(esperados) != parametros.size())
        throw ErrorEjecucion(ErrProveedorSinNumero, "La consulta espera " + std::to_string(esperados) +
                                                        " parámetros y recibió " +
                                                        std::to_string(parametros.size()) + ".");
      parametros_.resize(parametros.size());
      for (std::size_t i = 0; i < parametros.size(); ++i) Enlaza(i, parametros[i]);
      Ejecuta();
      Describe();
      Prepara();
    } catch (...) {
      Suelta();
      SQLFreeHandle(SQL_HANDLE_STMT, st_);
      throw;
    }
  }

  ~CursorOdbc() override {
    Suelta();
    SQLFreeHandle(SQL_HANDLE_STMT, st_);
  }
  CursorOdbc(const CursorOdbc&) = delete;
  CursorOdbc& operator=(const CursorOdbc&) = delete;

 protected:
  bool Avanza() override {
    if (columnas_.empty()) {  // not a query: no rows
      Suelta();
      return false;
    }
    if (fila_ + 1 < obtenidas_) {
      ++fila_;
    } else if (!TraeBloque()) {
      return false;
    }
    std::fill(listos_.begin(), listos_.end(), false);
    for (std::size_t i = 0; i < columnas_.size(); ++i)
      if (!columnas_[i].enlazada) LeeSuelta(i);
    return true;
  }

  void Reinicia() override {
    Suelta();
    obtenidas_ = 0;
    fila_ = 0;
    Ejecuta();
  }

  const Valor& ValorEn(int indice) override {
    auto i = static_cast<std::size_t>(indice);
    if (!listos_[i]) {
      Convierte(i);
      listos_[i] = true;
    }
    return fila_valores_[i];
  }

 private:
  std::shared_ptr<Enlace> enlace_;  // the connection lives while its rows are read
  SQLHSTMT st_ = SQL_NULL_HSTMT;
  std::vector<Parametro> parametros_;
  std::vector<ColumnaOdbc> columnas_;
  std::vector<Valor> fila_valores_;
  std::vector<char> listos_;  // values of the current row already converted
  SQLULEN bloque_ = 1;
  SQLULEN obtenidas_ = 0;  // rows in the current block
  SQLULEN fila_ = 0;       // current row within the block
  // The bound arrays: two sets of blocks when a reader reads ahead, the
  // driver told which through the bind offset.
  std::unique_ptr<std::max_align_t[]> memoria_;
  std::size_t tamanoJuego_ = 0;
  bool adelanta_ = false;  // blocks read ahead: no value needs its row again
  SQLULEN desplazamiento_ = 0;
  SQLULEN traidas_ = 0;
  std::unique_ptr<SQLUSMALLINT[]> estados_;
  SQLULEN obtenidasJuego_[2] = {0, 0};
  const unsigned char* base_ = nullptr;  // the set of the current block
  std::unique_ptr<Lector> lector_;
  std::vector<SQLWCHAR> trozo_ = std::vector<SQLWCHAR>(4096);
  TextoW largo_;  // a text longer than one piece
  std::string auxiliar_;

  const std::vector<std::string>& Secretos() const { return enlace_->secretos; }
  [[noreturn]] void Falla() { ErrorOdbc(SQL_HANDLE_STMT, st_, Secretos()); }

  // One statement with unread rows per connection: SQL Server drivers
  // without multiple active result sets refuse a second one, so no driver
  // is allowed one.
  void ExigeLibre() const {
    if (enlace_->activo && enlace_->activo != this)
      throw ErrorEjecucion(ErrProveedorSinNumero,
                           "La conexión tiene filas sin leer de otra consulta; una conexión atiende una consulta "
                           "a la vez.");
  }

  void Ejecuta() {
    ExigeLibre();
    SQLRETURN rc = SQLExecute(st_);
    if (!Bien(rc) && rc != SQL_NO_DATA) Falla();
    enlace_->activo = this;
  }

  // The statement's rows are all read or no longer wanted: its cursor is
  // closed, the connection free, and a transaction of reads ends.
  void Suelta() {
    lector_.reset();  // the statement is ours again
    if (enlace_->activo != this) return;
    SQLCloseCursor(st_);
    enlace_->activo = nullptr;
    if (enlace_->transaccionDeLectura) SQLEndTran(SQL_HANDLE_DBC, enlace_->h, SQL_COMMIT);
  }

  // Fetches the next block into set j (on the reader's thread when one reads ahead).
  SQLRETURN Trae(int j) {
    desplazamiento_ = static_cast<SQLULEN>(j) * tamanoJuego_;
    SQLRETURN rc = SQLFetch(st_);
    if (rc == SQL_NO_DATA) return rc;
    if (!Bien(rc)) Falla();
    for (SQLULEN r = 0; r < traidas_; ++r)
      if (estados_[r] == SQL_ROW_ERROR) Falla();
    obtenidasJuego_[j] = traidas_;
    return traidas_ == 0 ? SQL_NO_DATA : rc;
  }

  bool TraeBloque() {
    SQLRETURN rc;
    int j = 0;
    if (lector_) {
      j = lector_->Siguiente(rc);
    } else {
      rc = Trae(0);
      // A full first block: the rest is read ahead.
      if (adelanta_ && rc != SQL_NO_DATA && obtenidasJuego_[0] == bloque_) {
        try {
          lector_ = std::make_unique<Lector>([this](int k) { return Trae(k); }, 0);
        } catch (const std::system_error&) {
          adelanta_ = false;  // no thread to spare: the blocks come one after another
        }
      }
    }
    fila_ = 0;
    obtenidas_ = rc == SQL_NO_DATA ? 0 : obtenidasJuego_[j];
    base_ = reinterpret_cast<const unsigned char*>(memoria_.get()) + static_cast<std::size_t>(j) * tamanoJuego_;
    if (obtenidas_ == 0) {
      lector_.reset();
      Suelta();
      return false;
    }
    return true;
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
      ColumnaOdbc c;
      c.clase = ClaseDeTipo(tipo);
      switch (c.clase) {
        case Clase::Entero: c.tipoC = SQL_C_SBIGINT; c.ancho = sizeof(SQLBIGINT); break;
        case Clase::Fecha: c.tipoC = SQL_C_TYPE_TIMESTAMP; c.ancho = sizeof(SQL_TIMESTAMP_STRUCT); break;
        case Clase::Moneda:
          c.tipoC = SQL_C_CHAR;
          c.ancho = kBytesNumero;
          c.larga = tamano == 0 || tamano > kBytesNumero / 2;
          break;
        case Clase::Texto: {
          const bool acotado = tipo != SQL_LONGVARCHAR && tipo != SQL_WLONGVARCHAR && tamano > 0 &&
                               tamano <= kCaracteresEnlazados;
          c.larga = !acotado;
          if (acotado && enlace_->charUtf8) {
            // Up to four bytes a character, and the terminator.
            c.tipoC = SQL_C_CHAR;
            c.ancho = static_cast<SQLLEN>(4 * tamano + 1);
            break;
          }
          const SQLLEN unidades = acotado ? static_cast<SQLLEN>(2 * tamano + 1) : kUnidadesLargas;
          c.ancho = unidades * static_cast<SQLLEN>(sizeof(SQLWCHAR));
          break;
        }
      }
      columnas_.push_back(std::move(c));
    }
    fila_valores_.resize(columnas_.size());
    listos_.assign(columnas_.size(), false);
  }

  // Binds the columns to arrays of one block. Long texts stay in the block
  // when the driver can go back to one row of it for the rest of a value
  // (SQLSetPos and SQLGetData on a block); otherwise rows come one at a time
  // and the long texts, from the first on, are read with SQLGetData.
  void Prepara() {
    if (columnas_.empty()) return;
    const bool hayLargas = std::any_of(columnas_.begin(), columnas_.end(), [](const auto& c) { return c.larga; });
    bloque_ = hayLargas && !enlace_->getDataEnBloque ? 1 : kFilasBloque;
    if (hayLargas && bloque_ == 1) {
      bool suelta = false;
      for (ColumnaOdbc& c : columnas_) {
        suelta = suelta || c.larga;
        c.enlazada = !suelta;
      }
    }
    // Read ahead only when no value will need its row again (SQLSetPos).
    adelanta_ = bloque_ > 1 && !hayLargas;
    estados_ = std::make_unique<SQLUSMALLINT[]>(bloque_);
    constexpr std::size_t kAlineado = alignof(std::max_align_t);
    auto alinea = [](std::size_t n) { return (n + kAlineado - 1) / kAlineado * kAlineado; };
    tamanoJuego_ = 0;
    for (ColumnaOdbc& c : columnas_) {
      if (!c.enlazada) continue;
      c.datos = tamanoJuego_;
      tamanoJuego_ += alinea(static_cast<std::size_t>(c.ancho) * bloque_);
      c.indicadores = tamanoJuego_;
      tamanoJuego_ += alinea(sizeof(SQLLEN) * bloque_);
    }
    const std::size_t juegos = adelanta_ ? 2 : 1;
    memoria_ = std::make_unique<std::max_align_t[]>(std::max<std::size_t>(1, tamanoJuego_ * juegos / kAlineado));
    auto* base = reinterpret_cast<unsigned char*>(memoria_.get());
    // Set after the statement ran: the size of a block changes how rows are
    // handed over, never how the server runs the statement.
    if (!Bien(SQLSetStmtAttr(st_, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0)) ||
        !Bien(SQLSetStmtAttr(st_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(bloque_), 0)) ||
        !Bien(SQLSetStmtAttr(st_, SQL_ATTR_ROWS_FETCHED_PTR, &traidas_, 0)) ||
        !Bien(SQLSetStmtAttr(st_, SQL_ATTR_ROW_STATUS_PTR, estados_.get(), 0)) ||
        (adelanta_ && !Bien(SQLSetStmtAttr(st_, SQL_ATTR_ROW_BIND_OFFSET_PTR, &desplazamiento_, 0))))
      Falla();
    for (std::size_t i = 0; i < columnas_.size(); ++i) {
      ColumnaOdbc& c = columnas_[i];
      if (!c.enlazada) continue;
      if (!Bien(SQLBindCol(st_, static_cast<SQLUSMALLINT>(i + 1), c.tipoC, base + c.datos, c.ancho,
                           reinterpret_cast<SQLLEN*>(base + c.indicadores))))
        Falla();
    }
  }

  // The value of a bound column on the current row.
  void Convierte(std::size_t i) {
    ColumnaOdbc& c = columnas_[i];
    if (!c.enlazada) return;  // read with the row
    Valor& destino = fila_valores_[i];
    SQLLEN ind;
    std::memcpy(&ind, base_ + c.indicadores + sizeof(SQLLEN) * fila_, sizeof ind);
    if (ind == SQL_NULL_DATA) {
      destino = Valor(Nulo{});
      return;
    }
    const unsigned char* p = base_ + c.datos + static_cast<std::size_t>(c.ancho) * fila_;
    switch (c.clase) {
      case Clase::Entero: {
        SQLBIGINT n;
        std::memcpy(&n, p, sizeof n);
        destino = Valor(static_cast<std::int64_t>(n));
        return;
      }
      case Clase::Fecha: {
        SQL_TIMESTAMP_STRUCT t;
        std::memcpy(&t, p, sizeof t);
        destino = Valor(Fecha{t.year, t.month, t.day});
        return;
      }
      case Clase::Moneda:
        if (ind == SQL_NO_TOTAL || ind >= c.ancho) {
          Relee(i, destino);
          destino = MonedaDeTexto(*destino.Texto());
        } else {
          destino = MonedaDeTexto(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(ind)));
        }
        return;
      case Clase::Texto: {
        const bool utf8 = c.tipoC == SQL_C_CHAR;
        const auto cabe = static_cast<SQLLEN>(c.ancho - (utf8 ? 1 : static_cast<SQLLEN>(sizeof(SQLWCHAR))));
        if (ind == SQL_NO_TOTAL || ind > cabe) {
          Relee(i, destino);
          return;
        }
        std::string* s = std::get_if<std::string>(&destino.dato());
        if (!s) s = &destino.dato().emplace<std::string>();
        if (utf8) {
          s->assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(ind));
        } else {
          s->clear();
          AgregaUtf8(reinterpret_cast<const SQLWCHAR*>(p), static_cast<std::size_t>(ind) / sizeof(SQLWCHAR), *s);
        }
        return;
      }
    }
  }

  // A value longer than its bound buffer, read whole from its row.
  void Relee(std::size_t i, Valor& destino) {
    if (adelanta_)
      throw ErrorEjecucion(ErrProveedorSinNumero,
                           "El controlador entregó un valor más largo de lo que declaró para su columna.");
    if (bloque_ > 1 && !Bien(SQLSetPos(st_, static_cast<SQLSETPOSIROW>(fila_ + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE)))
      Falla();
    LeeTexto(static_cast<SQLUSMALLINT>(i + 1), destino);
  }

  // An unbound column of the current row (rows one at a time).
  void LeeSuelta(std::size_t i) {
    ColumnaOdbc& c = columnas_[i];
    auto col = static_cast<SQLUSMALLINT>(i + 1);
    Valor& destino = fila_valores_[i];
    SQLLEN ind = 0;
    switch (c.clase) {
      case Clase::Entero: {
        SQLBIGINT n = 0;
        if (!Bien(SQLGetData(st_, col, SQL_C_SBIGINT, &n, 0, &ind))) Falla();
        destino = ind == SQL_NULL_DATA ? Valor(Nulo{}) : Valor(static_cast<std::int64_t>(n));
        break;
      }
      case Clase::Fecha: {
        SQL_TIMESTAMP_STRUCT t{};
        if (!Bien(SQLGetData(st_, col, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &ind))) Falla();
        destino = ind == SQL_NULL_DATA ? Valor(Nulo{}) : Valor(Fecha{t.year, t.month, t.day});
        break;
      }
      case Clase::Moneda:
        LeeTexto(col, destino);
        if (!destino.EsNulo()) destino = MonedaDeTexto(*destino.Texto());
        break;
      case Clase::Texto: LeeTexto(col, destino); break;
    }
    listos_[i] = true;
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

// A query of the probe: every row read, the values of each kept as text
// (Null as an empty optional).
std::vector<std::vector<std::optional<std::string>>> LeeTodo(const std::shared_ptr<Enlace>& enlace,
                                                           const std::string& sql) {
  CursorOdbc c(enlace, sql, {});
  c.Empieza();
  std::vector<std::vector<std::optional<std::string>>> filas;
  for (; !c.Eof(); c.MoveNext()) {
    auto& f = filas.emplace_back();
    for (std::size_t i = 0; i < c.NumeroCampos(); ++i) {
      const Valor& v = c.Campo(static_cast<int>(i));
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

class ProveedorOdbc final : public Proveedor {
 public:
  explicit ProveedorOdbc(std::shared_ptr<Enlace> enlace) : enlace_(std::move(enlace)) {}
  std::unique_ptr<CursorProveedor> Ejecuta(const std::string& sql, const std::vector<Valor>& parametros) override {
    auto cursor = std::make_unique<CursorOdbc>(enlace_, sql, parametros);
    cursor->Empieza();
    return cursor;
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
  std::optional<ReglasTexto> reglas_;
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

// Keys the psqlODBC driver understands: server-side cursors, so rows stream.
// The cache holds whole blocks of the cursor's rows.
constexpr const char* PsqlFlujo = ";UseDeclareFetch=1;Fetch=4096";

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
  // psqlODBC ignores the read-only access mode: the server is told instead.
  EjecutaDirecto(enlace, "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
  // Rows come through a declared cursor, which PostgreSQL plans for the
  // first rows unless told otherwise; every query here reads all of its rows.
  EjecutaDirecto(enlace, "SET cursor_tuple_fraction = 1");
  // A scan of a large table that another scan of it is already reading
  // starts where that one is (two queries of one export do so): rows that
  // the query's ORDER BY leaves tied would then come in another order from
  // one run to the next.
  EjecutaDirecto(enlace, "SET synchronize_seqscans = off");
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
  PreparaSesion(*enlace);
  return std::make_unique<ProveedorOdbc>(std::move(enlace));
}

}  // namespace velorina
