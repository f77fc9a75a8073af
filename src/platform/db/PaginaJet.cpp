#include "PaginaJet.h"

#include <cmath>
#include <cstring>

namespace velorina::jet {

namespace {

constexpr std::uint16_t kBorrada = 0x8000;
constexpr std::uint16_t kMovida = 0x4000;
constexpr std::uint16_t kDesplazamiento = 0x1FFF;
constexpr std::size_t kInicioFilas = 14;  // the row table follows the row count at 12
constexpr int kMaxColumnas = 255;         // Jet's limit per table

[[noreturn]] void Falla(const std::string& que) { throw ErrorJet(que); }

void ExigeRango(Bytes b, std::size_t i, std::size_t n) {
  if (i > b.size() || n > b.size() - i) Falla("un dato se sale de su página");
}

// UTF-16 units written as UTF-8 into a buffer with room for three bytes per
// unit; a lone surrogate becomes U+FFFD.
class Utf16 {
 public:
  explicit Utf16(char* p) : p_(p) {}
  char* Fin() {
    Cierra();
    return p_;
  }
  void Unidad(std::uint32_t u) {
    if (u < 0x80 && alta_ == 0) {
      *p_++ = static_cast<char>(u);
    } else if (alta_ != 0 && u >= 0xDC00 && u <= 0xDFFF) {
      Pon(0x10000 + ((alta_ - 0xD800u) << 10) + (u - 0xDC00u));
      alta_ = 0;
    } else {
      Cierra();
      if (u >= 0xD800 && u <= 0xDBFF) alta_ = u;
      else Pon(u >= 0xDC00 && u <= 0xDFFF ? 0xFFFD : u);
    }
  }

 private:
  char* p_;
  std::uint32_t alta_ = 0;
  void Cierra() {
    if (alta_ != 0) Pon(0xFFFD);
    alta_ = 0;
  }
  // A pair of units gives four bytes: within the six they had room for.
  void Pon(std::uint32_t c) {
    auto b = [&](std::uint32_t x) { *p_++ = static_cast<char>(x); };
    if (c < 0x80) {
      b(c);
    } else if (c < 0x800) {
      b(0xC0 | (c >> 6));
      b(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      b(0xE0 | (c >> 12));
      b(0x80 | ((c >> 6) & 0x3F));
      b(0x80 | (c & 0x3F));
    } else {
      b(0xF0 | (c >> 18));
      b(0x80 | ((c >> 12) & 0x3F));
      b(0x80 | ((c >> 6) & 0x3F));
      b(0x80 | (c & 0x3F));
    }
  }
};

// Civil date of a day count since 1970-01-01.
void Civil(std::int64_t z, int& anio, int& mes, int& dia) {
  z += 719468;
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
  for (int i = ancho - 1; i >= 0; --i, n /= 10) b[i] = static_cast<char>('0' + n % 10);
  s.append(b, static_cast<std::size_t>(ancho));
}

}  // namespace

std::uint16_t Le16(Bytes b, std::size_t i) {
  ExigeRango(b, i, 2);
  return static_cast<std::uint16_t>(b[i] | (b[i + 1] << 8));
}

std::uint32_t Le32(Bytes b, std::size_t i) {
  ExigeRango(b, i, 4);
  return b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (static_cast<std::uint32_t>(b[i + 3]) << 24);
}

std::uint32_t DuenoPaginaDatos(Bytes pagina, std::uint32_t numero) {
  if (pagina.size() != kPagina || pagina[0] != kPaginaDatos)
    Falla("la página " + std::to_string(numero) + " no es una página de datos (tipo " +
          std::to_string(pagina.empty() ? -1 : pagina[0]) + ")");
  return Le32(pagina, 4);
}

int FilasEnPagina(Bytes pagina) {
  std::size_t n = Le16(pagina, 12);
  if (kInicioFilas + 2 * n > pagina.size()) Falla("la tabla de registros de una página se sale de ella");
  return static_cast<int>(n);
}

EntradaFila Entrada(Bytes pagina, int fila, bool destino) {
  auto i = static_cast<std::size_t>(fila);
  if (fila < 0 || fila >= FilasEnPagina(pagina)) Falla("un registro no está en la tabla de su página");
  std::uint16_t crudo = Le16(pagina, kInicioFilas + 2 * i);
  EntradaFila e;
  e.borrada = (crudo & kBorrada) != 0;
  e.movida = (crudo & kMovida) != 0;
  if (e.borrada && !destino) return e;
  if (destino) e.borrada = false;
  std::size_t inicio = crudo & kDesplazamiento;
  std::size_t fin = i == 0 ? pagina.size() : (Le16(pagina, kInicioFilas + 2 * (i - 1)) & kDesplazamiento);
  std::size_t cabeza = kInicioFilas + 2 * static_cast<std::size_t>(Le16(pagina, 12));
  if (inicio < cabeza || inicio > fin || fin > pagina.size())
    Falla("el registro " + std::to_string(fila) + " de una página apunta fuera de ella");
  e.fila = pagina.subspan(inicio, fin - inicio);
  return e;
}

Puntero PunteroDe(Bytes datos) {
  if (datos.size() < 4) Falla("un registro movido no dice adónde");
  return {datos[1] | (datos[2] << 8) | (static_cast<std::uint32_t>(datos[3]) << 16), datos[0]};
}

void FilaJet::Abre(Bytes fila, bool variablesTabla) {
  fila_ = fila;
  columnas_ = Le16(fila, 0);
  if (columnas_ < 1 || columnas_ > kMaxColumnas)
    Falla("un registro dice tener " + std::to_string(columnas_) + " columnas");
  std::size_t bytesNulos = (static_cast<std::size_t>(columnas_) + 7) / 8;
  std::size_t cola = bytesNulos + (variablesTabla ? 2 : 0);
  if (2 + cola > fila.size()) Falla("un registro es más corto que sus columnas");
  nulos_ = fila.subspan(fila.size() - bytesNulos);
  variables_ = 0;
  tabla_ = fila.size() - cola;
  finFijas_ = fila.size() - bytesNulos;
  if (!variablesTabla) return;
  variables_ = Le16(fila, tabla_);
  std::size_t entradas = 2 * (static_cast<std::size_t>(variables_) + 1);
  if (variables_ > columnas_ || 2 + entradas > tabla_) Falla("un registro dice tener más columnas de las que caben");
  tabla_ -= entradas;
  finFijas_ = Le16(fila, tabla_ + 2 * static_cast<std::size_t>(variables_));  // entry 0 sits last
  if (finFijas_ < 2 || finFijas_ > tabla_) Falla("los datos variables de un registro se salen de él");
}

bool FilaJet::Bit(const ColumnaJet& c) const {
  auto byte = static_cast<std::size_t>(c.numero) / 8;
  return byte < nulos_.size() && (nulos_[byte] >> (c.numero % 8)) & 1;
}

bool FilaJet::Campo(const ColumnaJet& c, Bytes& datos) const {
  if (!Bit(c)) return false;
  if (c.fija) {
    if (c.ordenFija >= columnas_ - variables_) return false;
    auto inicio = 2 + static_cast<std::size_t>(c.desplazamiento);
    auto n = static_cast<std::size_t>(c.tamano);
    if (inicio > finFijas_ || n > finFijas_ - inicio) Falla("una columna fija se sale de su registro");
    datos = fila_.subspan(inicio, n);
    return true;
  }
  if (c.variable >= variables_) return false;
  // The offset table runs backwards from its end: entry k sits at tabla_ + 2*(variables_ - k).
  auto en = [&](int k) {
    return static_cast<std::size_t>(Le16(fila_, tabla_ + 2 * static_cast<std::size_t>(variables_ - k)));
  };
  std::size_t inicio = en(c.variable), fin = en(c.variable + 1);
  if (inicio < 2 || inicio > fin || fin > tabla_) Falla("una columna variable se sale de su registro");
  datos = fila_.subspan(inicio, fin - inicio);
  return true;
}

void TextoUtf8(Bytes d, std::string& s) {
  // At most three bytes per byte read: a one-byte character gives up to three.
  s.resize(3 * d.size() + 3);
  Utf16 u(s.data());
  if (d.size() >= 2 && d[0] == 0xFF && d[1] == 0xFE) {
    bool unByte = true;
    for (std::size_t i = 2; i < d.size();) {
      if (d[i] == 0) {
        unByte = !unByte;
        ++i;
      } else if (unByte) {
        u.Unidad(d[i++]);
      } else if (i + 1 < d.size()) {
        u.Unidad(static_cast<std::uint16_t>(d[i] | (d[i + 1] << 8)));
        i += 2;
      } else {
        break;
      }
    }
  } else {
    for (std::size_t i = 0; i + 1 < d.size(); i += 2) u.Unidad(static_cast<std::uint16_t>(d[i] | (d[i + 1] << 8)));
  }
  s.resize(static_cast<std::size_t>(u.Fin() - s.data()));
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
  double entero = std::trunc(dias);
  auto dia = static_cast<std::int64_t>(entero);
  auto segundos = static_cast<std::int64_t>(std::llround(std::fabs(dias - entero) * 86400.0));
  if (segundos >= 86400) {
    segundos -= 86400;
    ++dia;
  }
  int anio, mes, d;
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
    case 1: return d[0];
    case 2: return static_cast<std::int16_t>(Le16(d, 0));
    case 4: return static_cast<std::int32_t>(Le32(d, 0));
    case 8: return static_cast<std::int64_t>(Le32(d, 0) | (static_cast<std::uint64_t>(Le32(d, 4)) << 32));
    default: Falla("un número entero tiene " + std::to_string(d.size()) + " bytes");
  }
}

Memo MemoDe(Bytes d) {
  if (d.size() < 12) Falla("un campo memo no tiene su cabecera");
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
