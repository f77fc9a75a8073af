/*
 * Allocates and frees the ODBC environment and connection handles. ElEntorno hands every caller
 * one shared environment, made on demand and freed once no Enlace holds it, so each connection
 * keeps its environment alive until its own handle is freed.
 */
#include "EnlaceOdbc.h"

#include <mutex>

#include "../../Errores.h"
#include "../Proveedor.h"

namespace velorina::odbc {

Entorno::Entorno() {
  if (!Bien(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
    throw ErrorEjecucion(ErrProveedorSinNumero, "No se pudo iniciar el administrador de controladores ODBC.");
  // Set before any connection handle is allocated on it, as the driver manager requires.
  SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
}

std::shared_ptr<Entorno> ElEntorno() {
  static std::mutex cerrojo;
  // Weak, so a call after the last holder let go makes a new environment.
  static std::weak_ptr<Entorno> actual;
  std::lock_guard<std::mutex> g(cerrojo);
  auto e = actual.lock();
  if (!e) {
    e = std::make_shared<Entorno>();
    actual = e;
  }
  return e;
}

Enlace::Enlace(std::shared_ptr<Entorno> e) : entorno(std::move(e)) {
  if (!Bien(SQLAllocHandle(SQL_HANDLE_DBC, entorno->h, &h))) ErrorOdbc(SQL_HANDLE_ENV, entorno->h, {});
}

Enlace::~Enlace() {
  // A connected handle cannot be freed, so it is disconnected first.
  if (conectado) SQLDisconnect(h);
  SQLFreeHandle(SQL_HANDLE_DBC, h);
}

}  // namespace velorina::odbc
