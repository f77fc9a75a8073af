// What a provider offers the database client: a connection that runs one
// query at a time into a forward-only cursor of typed values.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../Valor.h"

namespace velorina {

// Jet's number for an input table or query it cannot find.
inline constexpr int ErrTablaNoEncontrada = -2147217865;
// Where a table was looked for: a data file or a server's database.
enum class LugarTabla { Archivo, BaseDeDatos };
// Jet's error for an input table or query that is not there, the one
// message every provider gives: "No se encuentra la tabla o consulta de
// entrada 'X' en el archivo '…'. Compruebe que existe y que su nombre está
// bien escrito." (on a server, "en la base de datos '…'").
// An empty `nombre` leaves the place out.
std::string MensajeTablaNoEncontrada(std::string_view tabla, LugarTabla lugar, std::string_view nombre);
[[noreturn]] void ErrorTablaNoEncontrada(std::string_view tabla, LugarTabla lugar, std::string_view nombre);
// The OLE DB "unspecified error", used when a driver gives no number.
inline constexpr int ErrProveedorSinNumero = -2147467259;

// The navigation every provider shares: the first row is fetched when the
// query opens, so the row count can say whether rows came without reading
// them all.
class CursorProveedor {
 public:
  virtual ~CursorProveedor() = default;

  // Called once by the provider right after executing.
  void Empieza();

  bool HayFilas() const noexcept { return hayFilas_; }
  bool Eof() const noexcept { return !actual_; }
  void MoveNext();
  void MoveFirst();

  int Indice(std::string_view nombre);
  // Every value read passes here: the checks call out only when they fail.
  const Valor& Campo(int indice) {
    if (indice < 0 || static_cast<std::size_t>(indice) >= nombres_.size()) ExigeIndice(indice);
    if (!actual_) ExigeFila();
    return ValorEn(indice);
  }
  std::size_t NumeroCampos() const noexcept { return nombres_.size(); }
  const std::string& NombreCampo(int indice) const;

 protected:
  // Column names, set by the provider before Empieza.
  std::vector<std::string> nombres_;

  // Advances to the next row; false after the last one.
  virtual bool Avanza() = 0;
  // Runs the query again, before its first row.
  virtual void Reinicia() = 0;
  // The value of a column of the current row.
  virtual const Valor& ValorEn(int indice) = 0;

 private:
  bool hayFilas_ = false;
  bool actual_ = false;
  bool enPrimera_ = false;
  std::vector<std::string> mayusculas_;
  void ExigeFila() const;
  void ExigeIndice(int indice) const;
};

// How the engine behind a connection compares text with "=" and IN, so that
// a look-up kept in memory answers as the engine would. Unknown rules leave
// every doubtful key to the engine itself.
struct ReglasTexto {
  bool conocidas = false;
  bool sinMayusculas = false;         // ASCII letters equal in either case ('a' = 'A')
  bool sinBlancosFinales = false;     // trailing blanks ignored ('a' = 'a ')
};

class Proveedor {
 public:
  virtual ~Proveedor() = default;
  // The text comparison of this connection's engine.
  virtual ReglasTexto Reglas() { return {}; }
  // The same for `=` on the text columns `columnas` of `tabla`, which may
  // compare otherwise than the engine's literals (a collation of their own,
  // CHAR's padding). Names as the program writes them in its SQL.
  virtual ReglasTexto ReglasDe(const std::string& tabla, const std::vector<std::string>& columnas) {
    (void)tabla;
    (void)columnas;
    return Reglas();
  }
  // Runs a read-only query; each "?" takes the next parameter.
  virtual std::unique_ptr<CursorProveedor> Ejecuta(const std::string& sql,
                                                   const std::vector<Valor>& parametros) = 0;
};

// The provider named by a connection string, opened.
std::unique_ptr<Proveedor> AbreProveedor(const std::string& cadena);

}  // namespace velorina

namespace velorina {

// A number read from its text as exact currency; the text itself when it is
// not a number the currency can hold.
Valor MonedaDeTexto(std::string_view texto);
// A day read from "YYYY-MM-DD[ time]"; the text itself when it is not one.
Valor FechaDeTexto(std::string_view texto);

}  // namespace velorina
