// A Jet 4 (.mdb, Access 2000-2003) or Jet 3 (Access 97) file written from
// scratch, page by page, for sample and fixture data. Only what a reader of
// the format needs: the header page, the MSysObjects catalog, table
// definitions, usage maps (inline and through map pages), data pages with
// their rows and long-value (LVAL) pages for Memo. No indexes. Rows stream to
// disk as pages fill: memory stays flat whatever the number of rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Valor.h"

namespace velorina::datos::jet {

inline constexpr std::size_t kPagina = 4096;   // Jet 4
inline constexpr std::size_t kPagina3 = 2048;  // Jet 3

enum class VersionJet {
  Jet4,  // Access 2000-2003: UCS-2 text (or "compressed"), 4 KB pages
  Jet3,  // Access 97: text in Windows-1252, one byte a character, 2 KB pages
};

enum class TipoJet : std::uint8_t {
  SiNo = 0x01,      // Yes/No: only its bit in the null bitmap
  Integer = 0x03,   // 16 bits
  Long = 0x04,      // 32 bits
  Currency = 0x05,  // 64-bit ten-thousandths
  FechaHora = 0x08, // double: days since 1899-12-30
  Texto = 0x0A,     // UCS-2, or compressed
  Ole = 0x0B,       // long binary; only Null is written
  Memo = 0x0C,      // long text: in the row, on one LVAL page, or along several
  Decimal = 0x10,   // sign byte and a 128-bit integer, over 10^escala
};

struct ColumnaJet {
  std::string nombre;
  TipoJet tipo;
  int largo = 0;           // characters, for texts
  bool comprimida = true;  // texts and memos: "Unicode compression" on
  int precision = 18;      // Decimal: digits in all
  int escala = 0;          // Decimal: digits after the point
};

// How a row lands on its page.
enum class Marca {
  Normal,
  // Deleted: its offset carries the deleted flag and its bytes are gone.
  Borrada,
  // Moved: its slot holds a pointer (row number, 3-byte page) flagged as
  // moved, and the row itself sits on an overflow page of the same table,
  // flagged there as deleted so a scan finds it only through the pointer.
  Movida,
};

struct OpcionesJet {
  VersionJet version = VersionJet::Jet4;
  // The database password ("" none), as Access keeps it in the header.
  std::string contrasena{};
  // Memos of at most this many bytes stay in their row; longer ones go to
  // LVAL pages (one row when they fit one page, else a chain of pages).
  std::size_t memoEnLinea = 64;
  // Texts with characters beyond one byte are still compressed, switching
  // modes with 0x00, when that is shorter. Access compresses only texts
  // whose every character fits one byte.
  bool compresionMixta = false;
};

// Days since 1899-12-30 as Jet stores a date and time: before that day the
// integer part counts back and the time of day still adds its fraction
// away from zero (1899-12-29 06:00 is -1.25).
double DiasJet(const Fecha& f, int segundosDelDia = 0);

// The bytes of a text value: empty text stays empty; compressed (FF FE, one
// byte per character, 0x00 switching modes) when that is allowed and shorter;
// else UCS-2 LE (UTF-16 for characters beyond the BMP). Appended to `destino`.
void CodificaTexto(std::string_view utf8, bool comprimir, bool mixta, std::string& destino);

// RC4, as the header page's encrypted block uses it (same call both ways).
void Rc4(const std::uint8_t* clave, std::size_t largoClave, std::uint8_t* datos, std::size_t largo);

class ArchivoJet {
 public:
  // Creates (or replaces) the file.
  explicit ArchivoJet(const std::string& ruta, OpcionesJet opciones = {});
  ~ArchivoJet();
  ArchivoJet(const ArchivoJet&) = delete;
  ArchivoJet& operator=(const ArchivoJet&) = delete;

  // A new table; a table of the same name (without regard to case) is
  // dropped from the catalog. Returns its handle for Fila.
  int Tabla(const std::string& nombre, std::vector<ColumnaJet> columnas);
  // One value per column: Null, or text for texts; whole numbers for
  // Long/Integer; currency (or a whole number, or a decimal text) for
  // Currency and Decimal (at most its scale's decimals); a day, or text
  // "YYYY-MM-DD[ HH:MM[:SS]]", for dates; text for Memo; a whole number for
  // Yes/No (0 and Null: no). Jet 3 texts must fit Windows-1252.
  // Throws std::runtime_error for a value the column cannot hold.
  void Fila(int tabla, const std::vector<Valor>& valores, Marca marca = Marca::Normal);
  // Writes the catalog, the table definitions and the maps; closes the file.
  void Termina();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velorina::datos::jet
