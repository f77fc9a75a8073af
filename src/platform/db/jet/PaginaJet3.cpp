#include "PaginaJet3.h"

#include <iconv.h>

#include <cstring>

#include "../../Texto.h"

namespace velorina::jet3 {

namespace {

using jet::ErrorJet;

constexpr std::uint16_t kBorrada = 0x8000;
constexpr std::uint16_t kMovida = 0x4000;
constexpr std::uint16_t kDesplazamiento = 0x1FFF;
constexpr std::size_t kCuentaFilas = 8;
constexpr std::size_t kInicioFilas = 10;

[[noreturn]] void Falla(const std::string& que) { throw ErrorJet(que); }

std::uint16_t Le16(Bytes b, std::size_t i) { return jet::Le16(b, i); }

}  // namespace

std::uint32_t DuenoPaginaDatos(Bytes pagina, std::uint32_t numero) {
  if (pagina.size() != kPagina || pagina[0] != jet::kPaginaDatos)
    Falla("la página " + std::to_string(numero) + " no es una página de datos (tipo " +
          std::to_string(pagina.empty() ? -1 : pagina[0]) + ")");
  return jet::Le32(pagina, 4);
}

int FilasEnPagina(Bytes pagina) {
  std::size_t n = Le16(pagina, kCuentaFilas);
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
  std::size_t cabeza = kInicioFilas + 2 * static_cast<std::size_t>(Le16(pagina, kCuentaFilas));
  if (inicio < cabeza || inicio > fin || fin > pagina.size())
    Falla("el registro " + std::to_string(fila) + " de una página apunta fuera de ella");
  e.fila = pagina.subspan(inicio, fin - inicio);
  return e;
}

// From the row's end: the null bitmap, the count of variable columns, the
// jump table, then the offset table (entry 0 first, going backwards, the
// end of the variable data last). There is one jump table entry per 256
// bytes of row; when the data itself stops short of that boundary the extra
// entry is a dummy, lying farthest from the count.
void FilaJet3::Abre(Bytes fila, bool variablesTabla) {
  fila_ = fila;
  if (fila.empty()) Falla("un registro está vacío");
  columnas_ = fila[0];
  if (columnas_ < 1) Falla("un registro dice tener 0 columnas");
  std::size_t bytesNulos = (static_cast<std::size_t>(columnas_) + 7) / 8;
  std::size_t cola = bytesNulos + (variablesTabla ? 1 : 0);
  if (1 + cola > fila.size()) Falla("un registro es más corto que sus columnas");
  nulos_ = fila.subspan(fila.size() - bytesNulos);
  variables_ = 0;
  saltos_ = 0;
  finFijas_ = fila.size() - bytesNulos;
  if (!variablesTabla) return;
  std::size_t cuenta = fila.size() - cola;
  variables_ = fila[cuenta];
  if (variables_ > columnas_) Falla("un registro dice tener más columnas de las que caben");
  saltos_ = (fila.size() - 1) / 256;
  if (saltos_ + static_cast<std::size_t>(variables_) + 2 > cuenta)
    Falla("la tabla de desplazamientos de un registro se sale de él");
  primera_ = cuenta - saltos_ - 1;
  eod_ = primera_ - static_cast<std::size_t>(variables_);
  if (eod_ / 256 < saltos_) --saltos_;  // the dummy entry
  inicioSaltos_ = cuenta - 1;
  finFijas_ = Desplazamiento(0);
  if (finFijas_ < 1 || finFijas_ > eod_) Falla("los datos variables de un registro se salen de él");
}

// Entry k of the offset table with the 256s the jump table gives it: one for
// every entry, read in order, that names k or a column before it.
std::size_t FilaJet3::Desplazamiento(int k) const {
  std::size_t altos = 0;
  int previo = -1;
  while (altos < saltos_) {
    int s = fila_[inicioSaltos_ - altos];
    if (s > k || s < previo) break;
    previo = s;
    ++altos;
  }
  return fila_[primera_ - static_cast<std::size_t>(k)] + 256 * altos;
}

bool FilaJet3::Bit(const ColumnaJet& c) const {
  auto byte = static_cast<std::size_t>(c.numero) / 8;
  return byte < nulos_.size() && (nulos_[byte] >> (c.numero % 8)) & 1;
}

bool FilaJet3::Campo(const ColumnaJet& c, Bytes& datos) const {
  if (!Bit(c)) return false;
  if (c.fija) {
    if (c.ordenFija >= columnas_ - variables_) return false;
    auto inicio = 1 + static_cast<std::size_t>(c.desplazamiento);
    auto n = static_cast<std::size_t>(c.tamano);
    if (inicio > finFijas_ || n > finFijas_ - inicio) Falla("una columna fija se sale de su registro");
    datos = fila_.subspan(inicio, n);
    return true;
  }
  if (c.variable >= variables_) return false;
  std::size_t inicio = Desplazamiento(c.variable), fin = Desplazamiento(c.variable + 1);
  if (inicio < 1 || inicio > fin || fin > eod_) Falla("una columna variable se sale de su registro");
  datos = fila_.subspan(inicio, fin - inicio);
  return true;
}

CodigoJet3::CodigoJet3(int codigo) : codigo_(codigo == 0 ? 1252 : codigo) {
  auto pon = [&](std::size_t b, const std::string& u) {
    tabla_[b][0] = static_cast<char>(u.size());
    std::memcpy(tabla_[b].data() + 1, u.data(), u.size());
  };
  if (codigo_ == 1252) {
    for (std::size_t b = 0; b < 256; ++b) pon(b, DeCp1252(std::string(1, static_cast<char>(b))));
    return;
  }
  // Other Windows code pages of one byte per character, through iconv, once.
  bool unByte = codigo_ == 874 || (codigo_ >= 1250 && codigo_ <= 1258);
  iconv_t cd = unByte ? iconv_open("UTF-8", ("CP" + std::to_string(codigo_)).c_str()) : reinterpret_cast<iconv_t>(-1);
  if (cd == reinterpret_cast<iconv_t>(-1))
    Falla("su texto está en la página de códigos " + std::to_string(codigo_) + ", que este programa no lee");
  for (std::size_t b = 0; b < 256; ++b) {
    char entrada = static_cast<char>(b), salida[8];
    char* in = &entrada;
    char* out = salida;
    std::size_t quedan = 1, libres = sizeof salida;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    bool bien = iconv(cd, &in, &quedan, &out, &libres) != static_cast<std::size_t>(-1) && quedan == 0 &&
                out - salida <= 3;
    pon(b, bien ? std::string(salida, out) : std::string("\xEF\xBF\xBD"));
  }
  iconv_close(cd);
}

void CodigoJet3::Utf8(Bytes d, std::string& s) const {
  s.resize(3 * d.size());
  char* p = s.data();
  for (std::uint8_t b : d) {
    if (b < 0x80) {
      *p++ = static_cast<char>(b);
    } else {
      const auto& t = tabla_[b];
      std::memcpy(p, t.data() + 1, 3);
      p += t[0];
    }
  }
  s.resize(static_cast<std::size_t>(p - s.data()));
}

}  // namespace velorina::jet3
