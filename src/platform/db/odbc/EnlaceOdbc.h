// The driver manager's environment and a connection's handle, with what the
// session learnt of its driver.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ErroresOdbc.h"

namespace velorina::odbc {

struct Entorno {
  SQLHENV h = SQL_NULL_HENV;
  Entorno();
  ~Entorno() { SQLFreeHandle(SQL_HANDLE_ENV, h); }
  Entorno(const Entorno&) = delete;
  Entorno& operator=(const Entorno&) = delete;
};

// One environment for the process while a connection uses it.
std::shared_ptr<Entorno> ElEntorno();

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
  explicit Enlace(std::shared_ptr<Entorno> e);
  ~Enlace();
  Enlace(const Enlace&) = delete;
  Enlace& operator=(const Enlace&) = delete;
};

}  // namespace velorina::odbc
