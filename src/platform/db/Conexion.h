// The database client: connections and read-only, forward-only recordsets
// over three providers, chosen by the connection string and the file's first
// bytes: Jet (Access 97 to 2003 files, read by our own page reader under
// SQLite's virtual tables), SQLite (the data files' stand-in) and ODBC (the
// SQL Server path). No Qt here: the command-line exporter links it without a GUI.
//
// Errors raised by Open, a query or a read are ErrorEjecucion with the
// provider's number and message. No message carries the password or the
// connection string.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../Valor.h"
#include "Proveedor.h"

namespace velorina {

class Conexion {
 public:
  Conexion();
  ~Conexion();  // closes
  Conexion(const Conexion&) = delete;
  Conexion& operator=(const Conexion&) = delete;

  // Opens read-only with a string built by ArmaConexion:
  //   "Provider=SQLOLEDB;Data Source=...;Initial Catalog=...;User ID=...;Password=..."
  //   "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<dir><file>;...;Jet OLEDB:Database Password=..."
  void Open(const std::string& cadena);
  bool Abierta() const noexcept;  // State == adStateOpen
  void Close() noexcept;          // harmless when not open
  // Takes over the other's open connection; the other is left closed.
  void Toma(Conexion& otra) noexcept;
  // What the last Open tried to reach, kept when it failed so that a later
  // error (3709, 3704) can name it: the file, or "server.database". Empty
  // before any Open.
  const std::string& Etiqueta() const noexcept { return etiqueta_; }

  Proveedor* proveedor() { return proveedor_.get(); }
  // How the engine compares text; unknown when the connection is closed.
  ReglasTexto Reglas();
  // How `=` compares the text columns `columnas` of `tabla`.
  ReglasTexto ReglasDe(const std::string& tabla, const std::vector<std::string>& columnas);

 private:
  std::unique_ptr<Proveedor> proveedor_;
  std::string etiqueta_;
};

class Recordset {
 public:
  Recordset();
  ~Recordset();  // closes
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  // Runs `sql` on `cnn`. Each "?" outside quoted text takes the next value of
  // `parametros`, bound as a parameter (never spliced into the text).
  // A recordset may be opened again after Close.
  void Open(const std::string& sql, Conexion& cnn, const std::vector<Valor>& parametros = {});
  bool Abierto() const noexcept;
  void Close() noexcept;  // harmless when not open
  // Takes over the other's open query (opened on another thread, say); the
  // other is left closed.
  void Toma(Recordset& otro) noexcept;
  // Right after Open: the rest of the rows are read on a thread of their own
  // into a temporary file and come from there (see Volcado.h).
  void Vuelca();

  // Errors on a recordset whose Open failed (3704) name the connection.
  // Above 0 when the query returned rows, 0 when none. Rows stream: this does
  // not read them all first.
  long RecordCount();
  void MoveFirst();  // on the first row; only before any MoveNext
  bool Eof();
  void MoveNext();

  // Column by name, without regard to case. Error 3265 when there is no such
  // column; error 3021 when there is no current row.
  const Valor& Campo(std::string_view nombre);
  // The same by position, for loops that look the position up once.
  int Indice(std::string_view nombre);
  const Valor& Campo(int indice) {
    if (!cursor_) ErrorCerrado();
    return cursor_->Campo(indice);
  }
  std::size_t NumeroCampos();
  const std::string& NombreCampo(int indice);

 private:
  std::unique_ptr<CursorProveedor> cursor_;
  std::string etiqueta_;  // the connection of an Open that failed
  [[noreturn]] void ErrorCerrado() const;
};

}  // namespace velorina
