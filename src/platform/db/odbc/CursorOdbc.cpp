#include "CursorOdbc.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <system_error>
#include <map>
#include <optional>

#include "../../Errores.h"
#include "../../Texto.h"
#include "AjustesOdbc.h"
#include "LectorBloques.h"

namespace velorina::odbc {

namespace {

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

struct ColumnaOdbc {
  Clase clase = Clase::Texto;
  bool enlazada = true;
  bool larga = false;  // bound narrower than its values may be
  SQLSMALLINT tipoC = SQL_C_WCHAR;
  SQLLEN ancho = 0;  // bytes of one row's buffer
  std::size_t datos = 0;        // where its arrays start within a set of blocks
  std::size_t indicadores = 0;
};

class Cursor final : public CursorProveedor {
 public:
  Cursor(std::shared_ptr<Enlace> enlace, const std::string& sql, const std::vector<Valor>& parametros)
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

  ~Cursor() override {
    Suelta();
    SQLFreeHandle(SQL_HANDLE_STMT, st_);
  }
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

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
    for (std::size_t i = primeraSuelta_; i < columnas_.size(); ++i) LeeSuelta(i);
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
  // Columns from this one on are not bound: read with SQLGetData as each
  // row comes (set once per statement, not looked for per row).
  std::size_t primeraSuelta_ = 0;
  SQLULEN bloque_ = 1;
  SQLULEN obtenidas_ = 0;  // rows in the current block
  SQLULEN fila_ = 0;       // current row within the block
  // The bound arrays: kJuegos sets of blocks when a reader reads ahead, the
  // driver told which through the bind offset.
  std::unique_ptr<std::max_align_t[]> memoria_;
  std::size_t tamanoJuego_ = 0;
  bool adelanta_ = false;  // blocks read ahead: no value needs its row again
  SQLULEN desplazamiento_ = 0;
  SQLULEN traidas_ = 0;
  std::unique_ptr<SQLUSMALLINT[]> estados_;
  SQLULEN obtenidasJuego_[kJuegos] = {};
  const unsigned char* base_ = nullptr;  // the set of the current block
  // The values of a set's block longer than their bound arrays, read
  // whole when the block was fetched, in the order of their rows and columns.
  struct Largo {
    SQLULEN fila;
    std::size_t columna;
    Valor valor;
  };
  std::vector<Largo> largos_[kJuegos];
  int juego_ = 0;  // the set of the current block
  bool hayLargas_ = false;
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
    if (hayLargas_ && bloque_ > 1) RecogeLargos(j);
    return traidas_ == 0 ? SQL_NO_DATA : rc;
  }

  // A value that does not fit its bound array: its length unknown or longer.
  static bool Excede(const ColumnaOdbc& c, SQLLEN ind) {
    if (ind == SQL_NO_TOTAL) return true;
    switch (c.clase) {
      case Clase::Moneda: return ind >= c.ancho;
      case Clase::Texto:
        return ind > c.ancho - (c.tipoC == SQL_C_CHAR ? 1 : static_cast<SQLLEN>(sizeof(SQLWCHAR)));
      default: return false;
    }
  }

  // Right after the block came into set j, while the cursor is still on it
  // (on the reader's thread when one reads ahead): each long column's values
  // that did not fit are read whole from their rows, SQLSetPos to the row
  // and SQLGetData, which the driver allows on a block of bound rows.
  void RecogeLargos(int j) {
    std::vector<Largo>& largos = largos_[j];
    largos.clear();
    const auto* base = reinterpret_cast<const unsigned char*>(memoria_.get()) + static_cast<std::size_t>(j) * tamanoJuego_;
    for (SQLULEN r = 0; r < traidas_; ++r) {
      bool enFila = false;
      for (std::size_t i = 0; i < columnas_.size(); ++i) {
        const ColumnaOdbc& c = columnas_[i];
        if (!c.larga || !c.enlazada) continue;
        SQLLEN ind;
        std::memcpy(&ind, base + c.indicadores + sizeof(SQLLEN) * r, sizeof ind);
        if (ind == SQL_NULL_DATA || !Excede(c, ind)) continue;
        if (!enFila && !Bien(SQLSetPos(st_, static_cast<SQLSETPOSIROW>(r + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE)))
          Falla();
        enFila = true;
        Valor v;
        LeeTexto(static_cast<SQLUSMALLINT>(i + 1), v);
        largos.push_back({r, i, std::move(v)});
      }
    }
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
    juego_ = j;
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
          // Without a declared length, or wider than what is bound: bound
          // kCaracteresEnlazados wide, a longer value read whole apart.
          const bool sinLargo = tipo == SQL_LONGVARCHAR || tipo == SQL_WLONGVARCHAR || tamano == 0;
          c.larga = sinLargo || tamano > kCaracteresEnlazados;
          const SQLULEN caracteres = c.larga ? kCaracteresEnlazados : tamano;
          if (enlace_->charUtf8) {
            // Up to four bytes a character, and the terminator.
            c.tipoC = SQL_C_CHAR;
            c.ancho = static_cast<SQLLEN>(4 * caracteres + 1);
            break;
          }
          c.ancho = static_cast<SQLLEN>(2 * caracteres + 1) * static_cast<SQLLEN>(sizeof(SQLWCHAR));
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
  // (SQLSetPos and SQLGetData on a block of bound rows, as SQLGetInfo says
  // at login: psqlODBC can), read whole as each block comes; drivers differ,
  // so otherwise rows come one at a time and the long texts, from the first
  // on, are read with SQLGetData as each row comes, in column order.
  void Prepara() {
    if (columnas_.empty()) return;
    hayLargas_ = std::any_of(columnas_.begin(), columnas_.end(), [](const auto& c) { return c.larga; });
    const bool hayLargas = hayLargas_;
    bloque_ = hayLargas && !enlace_->getDataEnBloque ? 1 : kFilasBloque;
    primeraSuelta_ = columnas_.size();
    if (hayLargas && bloque_ == 1) {
      bool suelta = false;
      for (std::size_t i = 0; i < columnas_.size(); ++i) {
        suelta = suelta || columnas_[i].larga;
        columnas_[i].enlazada = !suelta;
        if (suelta && primeraSuelta_ == columnas_.size()) primeraSuelta_ = i;
      }
    }
    // Read ahead: long values are read while their block is the cursor's.
    adelanta_ = bloque_ > 1;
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
    const std::size_t juegos = adelanta_ ? kJuegos : 1;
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
        if (Excede(c, ind)) {
          Relee(i, destino);
          destino = MonedaDeTexto(*destino.Texto());
        } else {
          destino = MonedaDeTexto(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(ind)));
        }
        return;
      case Clase::Texto: {
        const bool utf8 = c.tipoC == SQL_C_CHAR;
        if (Excede(c, ind)) {
          Relee(i, destino);
          return;
        }
        std::string* s = std::get_if<std::string>(&destino.dato());
        if (!s) s = &destino.dato().emplace<std::string>();
        if (utf8) {
          // A column's texts mostly keep their length from row to row: the
          // resize is then nothing, and the copy a plain one.
          const auto n = static_cast<std::size_t>(ind);
          s->resize(n);
          std::memcpy(s->data(), p, n);
        } else {
          s->clear();
          AgregaUtf8(reinterpret_cast<const SQLWCHAR*>(p), static_cast<std::size_t>(ind) / sizeof(SQLWCHAR), *s);
        }
        return;
      }
    }
  }

  // A value longer than its bound buffer: read whole when its block came,
  // or, rows one at a time, from the row itself.
  void Relee(std::size_t i, Valor& destino) {
    const std::vector<Largo>& largos = largos_[juego_];
    const auto e = std::lower_bound(largos.begin(), largos.end(), std::pair(fila_, i), [](const Largo& l, const auto& k) {
      return l.fila < k.first || (l.fila == k.first && l.columna < k.second);
    });
    if (e != largos.end() && e->fila == fila_ && e->columna == i) {
      destino = e->valor;
      return;
    }
    if (bloque_ > 1)
      throw ErrorEjecucion(ErrProveedorSinNumero,
                           "El controlador entregó un valor más largo de lo que declaró para su columna.");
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

}  // namespace

std::unique_ptr<CursorProveedor> CursorOdbc(std::shared_ptr<Enlace> enlace, const std::string& sql,
                                            const std::vector<Valor>& parametros) {
  auto cursor = std::make_unique<Cursor>(std::move(enlace), sql, parametros);
  cursor->Empieza();
  return cursor;
}

}  // namespace velorina::odbc
