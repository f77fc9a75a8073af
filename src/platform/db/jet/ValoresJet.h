// The values of a Jet file as every version of the format stores them:
// little-endian numbers, dates, replication ids, the head of a long value and
// the pointer to a row. Pure functions over byte buffers: whatever the bytes,
// they read inside the buffer they are given or throw ErrorJet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace velorina::jet {

using Bytes = std::span<const std::uint8_t>;

inline constexpr std::uint8_t kPaginaDatos = 0x01;
inline constexpr std::uint8_t kPaginaMapa = 0x05;
inline constexpr std::uint32_t kPaginaCatalogo = 2;  // MSysObjects' definition

// A file that does not hold what its own structure says.
class ErrorJet : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
[[noreturn]] void Falla(const std::string& que);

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
  int precision = 0;       // Decimal: digits in all
  int escala = 0;          // Decimal: digits after the point
  bool autonumero = false;  // filled by Access: a counter or a replication id
  bool comprimida = false;  // Jet 4 text: "Unicode compression" on
};

// Little-endian numbers inside the buffer, or ErrorJet; inline, since a
// scan reads several for every value.
[[noreturn]] void FueraDePagina();
inline std::uint16_t Le16(Bytes b, std::size_t i) {
  if (i > b.size() || b.size() - i < 2) [[unlikely]] FueraDePagina();
  return static_cast<std::uint16_t>(b[i] | (b[i + 1] << 8));
}
inline std::uint32_t Le32(Bytes b, std::size_t i) {
  if (i > b.size() || b.size() - i < 4) [[unlikely]] FueraDePagina();
  return b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (static_cast<std::uint32_t>(b[i + 3]) << 24);
}

// Where a moved row or a long value's row is: page and slot.
struct Puntero {
  std::uint32_t pagina = 0;
  int fila = 0;
};
Puntero PunteroDe(Bytes datos);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" of a replication id.
void TextoGuid(Bytes datos, std::string& salida);
// A Date/Time (days since 1899-12-30, the time as a positive fraction even
// before it) as "YYYY-MM-DD" with " HH:MM:SS" when it has a time of day.
void TextoFecha(double dias, std::string& salida);
double Doble(Bytes datos);
float Simple(Bytes datos);
std::int64_t Entero64(Bytes datos);

// A Decimal's 17 bytes: a sign byte (0x80 negative) and a 128-bit integer as
// four little-endian 32-bit words, the most significant first; the value is
// that integer over 10^escala.
struct Decimal {
  bool negativo = false;
  unsigned __int128 entero = 0;
};
Decimal DecimalDe(Bytes datos);
// Its exact text: "-" when negative, the digits, "." and `escala` decimals.
void TextoDecimal(const Decimal& d, int escala, std::string& salida);
// Its value in ten-thousandths when that is exact and fits 64 bits.
bool DiezmilesimasDe(const Decimal& d, int escala, std::int64_t& salida);

// A long value (Memo, OLE): its bytes inline, or the row or rows it points to.
struct Memo {
  std::uint32_t largo = 0;
  int tipo = 0;  // 0 inline, 1 one row, 2 a chain of rows
  Bytes enLinea;
  Puntero primero;
};
Memo MemoDe(Bytes datos);

}  // namespace velorina::jet
