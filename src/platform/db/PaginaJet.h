// The pieces of a Jet 4 file read without libmdb: data pages, their rows and
// the values in them. Pure functions over byte buffers: whatever the bytes,
// they read inside the buffer they are given or throw ErrorJet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace velorina::jet {

using Bytes = std::span<const std::uint8_t>;

inline constexpr std::size_t kPagina = 4096;
inline constexpr std::uint8_t kPaginaDatos = 0x01;
inline constexpr std::uint8_t kPaginaMapa = 0x05;

// A file that does not hold what its own structure says.
class ErrorJet : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Jet's column types.
enum Tipo : int {
  kSiNo = 1, kByte = 2, kEntero = 3, kLargo = 4, kMoneda = 5, kSimple = 6, kDoble = 7, kFechaHora = 8,
  kBinario = 9, kTexto = 10, kOle = 11, kMemo = 12, kGuid = 15, kNumerico = 16,
};

// What the table definition says of one column.
struct ColumnaJet {
  std::string nombre;
  int tipo = 0;
  int numero = 0;      // its bit in the null bitmap
  bool fija = false;
  int desplazamiento = 0;  // fixed: offset in the fixed area
  int variable = 0;        // variable: entry in the offset table
  int ordenFija = 0;       // fixed: how many fixed columns come before it
  int tamano = 0;
};

std::uint16_t Le16(Bytes b, std::size_t i);
std::uint32_t Le32(Bytes b, std::size_t i);

// The data page's owner when it is a data page; throws for any other kind.
std::uint32_t DuenoPaginaDatos(Bytes pagina, std::uint32_t numero);

// One entry of a data page's row table.
struct EntradaFila {
  Bytes fila;
  bool borrada = false;
  bool movida = false;  // the row holds a pointer to where it went
};
int FilasEnPagina(Bytes pagina);
// `destino`: the row another one moved to, read even though it is marked
// deleted (so that a scan does not meet it twice).
EntradaFila Entrada(Bytes pagina, int fila, bool destino = false);

// Where a moved row went.
struct Puntero {
  std::uint32_t pagina = 0;
  int fila = 0;
};
Puntero PunteroDe(Bytes datos);

// A row's layout, read from its head and tail; values come by column.
class FilaJet {
 public:
  // `variablesTabla`: whether the table has variable columns (then the row
  // holds the offset table).
  void Abre(Bytes fila, bool variablesTabla);
  // The column's bytes; false when it is Null or not in this row.
  bool Campo(const ColumnaJet& c, Bytes& datos) const;
  // The column's bit: set means present (for Yes/No: true).
  bool Bit(const ColumnaJet& c) const;

 private:
  Bytes fila_;
  Bytes nulos_;
  int columnas_ = 0;
  int variables_ = 0;
  std::size_t finFijas_ = 0;  // end of the fixed area: start of the variable data
  std::size_t tabla_ = 0;     // where the offset table starts
};

// Text as Jet stores it (UCS-2 LE, or "compressed": FF FE then one-byte
// characters, a 00 switching to two-byte ones and back) in UTF-8.
void TextoUtf8(Bytes datos, std::string& salida);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" of a replication id.
void TextoGuid(Bytes datos, std::string& salida);
// A Date/Time (days since 1899-12-30, the time as a positive fraction even
// before it) as "YYYY-MM-DD" with " HH:MM:SS" when it has a time of day.
void TextoFecha(double dias, std::string& salida);
double Doble(Bytes datos);
float Simple(Bytes datos);
std::int64_t Entero64(Bytes datos);

// A long value (Memo, OLE): its bytes inline, or the row or rows it points to.
struct Memo {
  std::uint32_t largo = 0;
  int tipo = 0;  // 0 inline, 1 one row, 2 a chain of rows
  Bytes enLinea;
  Puntero primero;
};
Memo MemoDe(Bytes datos);

}  // namespace velorina::jet
