/*
 * Turns the raw bytes of Jet fields into values and text: little-endian integers and floats, dates
 * as "YYYY-MM-DD[ hh:mm:ss]", replica identifiers in braces, 17-byte decimals, memo headers and
 * row pointers. Each function checks its input's size first and reports bad data by throwing
 * ErrorJet through Falla.
 */
#include "ValoresJet.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace velorina::jet {

namespace {

// Civil date of a day count since 1970-01-01.
void Civil(std::int64_t z, int& anio, int& mes, int& dia) {
  // Shifts the count to start at 0000-03-01, so a leap day ends its year, and splits it into
  // 400-year eras of 146097 days. Trace: z=0 gives era 4, doe 135080, yoe 369, doy 306, mp 10, so
  // 1970-01-01.
  z += 719468;
  // Rounds the era down for negative counts, so doe stays in 0..146096.
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  auto doe = static_cast<unsigned>(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  dia = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  anio = static_cast<int>(era * 400 + yoe) + (mes <= 2 ? 1 : 0);
}

void Digitos(std::string& s, int n, int ancho) {
  char b[8];
  // Writes the low `ancho` digits of a non-negative n, zero-padded; `ancho` must not exceed 8.
  for (int i = ancho - 1; i >= 0; --i, n /= 10) b[i] = static_cast<char>('0' + n % 10);
  s.append(b, static_cast<std::size_t>(ancho));
}

}  // namespace

void Falla(const std::string& que) { throw ErrorJet(que); }

void FueraDePagina() { Falla("un dato se sale de su página"); }

Puntero PunteroDe(Bytes datos) {
  if (datos.size() < 4) Falla("un registro movido no dice adónde");
  // The first member comes from bytes 1-3 as a 24-bit little-endian number, the second from byte
  // 0.
  return {datos[1] | (datos[2] << 8) | (static_cast<std::uint32_t>(datos[3]) << 16), datos[0]};
}

void TextoGuid(Bytes d, std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  if (d.size() != 16) Falla("un identificador de réplica no tiene 16 bytes");
  // The first three groups are little-endian numbers.
  static constexpr int orden[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  s = "{";
  for (int k = 0; k < 16; ++k) {
    if (k == 4 || k == 6 || k == 8 || k == 10) s += '-';
    s += hex[d[static_cast<std::size_t>(orden[k])] >> 4];
    s += hex[d[static_cast<std::size_t>(orden[k])] & 15];
  }
  s += '}';
}

void TextoFecha(double dias, std::string& s) {
  // Jet's own range: 100-01-01 to 9999-12-31.
  if (!(dias >= -657434.0 && dias < 2958466.0)) Falla("una fecha está fuera del calendario");
  // The time of day is the fraction's absolute value, so it also counts forward from midnight for
  // days before the zero day.
  double entero = std::trunc(dias);
  auto dia = static_cast<std::int64_t>(entero);
  auto segundos = static_cast<std::int64_t>(std::llround(std::fabs(dias - entero) * 86400.0));
  // A fraction that rounds to a full day moves to the next day's midnight, printed as the date
  // alone.
  if (segundos >= 86400) {
    segundos -= 86400;
    ++dia;
  }
  int anio, mes, d;
  // 25569 is the day count of 1970-01-01, where Civil counts from.
  Civil(dia - 25569, anio, mes, d);
  s.clear();
  Digitos(s, anio, 4);
  s += '-';
  Digitos(s, mes, 2);
  s += '-';
  Digitos(s, d, 2);
  if (segundos == 0) return;
  s += ' ';
  Digitos(s, static_cast<int>(segundos / 3600), 2);
  s += ':';
  Digitos(s, static_cast<int>(segundos / 60 % 60), 2);
  s += ':';
  Digitos(s, static_cast<int>(segundos % 60), 2);
}

double Doble(Bytes d) {
  if (d.size() != 8) Falla("un número doble no tiene 8 bytes");
  std::uint64_t n = 0;
  // Little-endian regardless of the host's byte order.
  for (int i = 7; i >= 0; --i) n = (n << 8) | d[static_cast<std::size_t>(i)];
  double x;
  std::memcpy(&x, &n, sizeof x);
  return x;
}

float Simple(Bytes d) {
  if (d.size() != 4) Falla("un número simple no tiene 4 bytes");
  std::uint32_t n = Le32(d, 0);
  float x;
  std::memcpy(&x, &n, sizeof x);
  return x;
}

std::int64_t Entero64(Bytes d) {
  switch (d.size()) {
    // One byte reads unsigned (0-255); the wider sizes are signed.
    case 1: return d[0];
    case 2: return static_cast<std::int16_t>(Le16(d, 0));
    case 4: return static_cast<std::int32_t>(Le32(d, 0));
    case 8: return static_cast<std::int64_t>(Le32(d, 0) | (static_cast<std::uint64_t>(Le32(d, 4)) << 32));
    default: Falla("un número entero tiene " + std::to_string(d.size()) + " bytes");
  }
}

Decimal DecimalDe(Bytes d) {
  if (d.size() != 17) Falla("un número decimal no tiene 17 bytes");
  Decimal r;
  r.negativo = (d[0] & 0x80) != 0;
  // Four little-endian 32-bit words after the sign byte, the first word the most significant; the
  // scale comes from the column.
  for (std::size_t palabra = 0; palabra < 4; ++palabra) r.entero = (r.entero << 32) | Le32(d, 1 + 4 * palabra);
  return r;
}

void TextoDecimal(const Decimal& d, int escala, std::string& s) {
  if (escala < 0 || escala > 38) Falla("un número decimal tiene una escala de " + std::to_string(escala));
  char digitos[48];
  std::size_t n = 0;
  unsigned __int128 x = d.entero;
  // At least one digit before the point.
  for (; x != 0 || n <= static_cast<std::size_t>(escala); x /= 10) digitos[n++] = static_cast<char>('0' + x % 10);
  s.clear();
  // Zero prints without a minus sign.
  if (d.negativo && d.entero != 0) s += '-';
  while (n > 0) {
    if (n == static_cast<std::size_t>(escala)) s += '.';
    s += digitos[--n];
  }
}

// The value in ten-thousandths, so 12.5 at scale 1 (entero 125) gives 125000. Returns false above
// scale 4 or outside int64; a negative value may reach 2^63.
bool DiezmilesimasDe(const Decimal& d, int escala, std::int64_t& salida) {
  const auto tope = static_cast<unsigned __int128>(INT64_MAX) + (d.negativo ? 1 : 0);
  if (escala < 0 || escala > 4 || d.entero > tope) return false;
  unsigned __int128 x = d.entero;
  for (int k = escala; k < 4; ++k) x *= 10;
  if (x > tope) return false;
  // Negating through 128 bits lets a magnitude of 2^63 become INT64_MIN.
  salida = d.negativo ? static_cast<std::int64_t>(-static_cast<__int128>(x)) : static_cast<std::int64_t>(x);
  return true;
}

Memo MemoDe(Bytes d) {
  if (d.size() < 12) Falla("un campo memo no tiene su cabecera");
  // Bit 31 means the data follows the 12-byte header; otherwise bit 30 sets tipo 1 instead of 2,
  // and bytes 4-7 point to the data. The low 30 bits are the length.
  std::uint32_t crudo = Le32(d, 0);
  Memo m;
  m.largo = crudo & 0x3FFFFFFF;
  if (crudo & 0x80000000u) {
    if (m.largo > d.size() - 12) Falla("un campo memo se sale de su registro");
    m.enLinea = d.subspan(12, m.largo);
    return m;
  }
  m.tipo = (crudo & 0x40000000u) ? 1 : 2;
  m.primero = PunteroDe(d.subspan(4, 4));
  return m;
}

}  // namespace velorina::jet
