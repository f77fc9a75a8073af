#include "PaginaJet3.h"

#include <array>
#include <cstring>
#include <map>
#include <mutex>

#include "../../Sistema.h"
#include "../../Texto.h"

namespace velorina::jet {

namespace {

constexpr std::size_t kCuentaFilas = 8;  // a data page's row count; its row table follows
// 18-byte column entries, 8-byte real index entries, names in the file's
// code page after one byte of length; no compressed text.
constexpr FormaDefinicion kDefinicion{.version = 0, .filas = 12, .bloque = 20, .columnas = 43, .indice = 8,
                                      .columna = 18, .numero = 1, .variable = 3, .precision = 9, .marcas = 13,
                                      .fija = 14, .largo = 16, .marcasTexto = 0, .largoNombre = 1};

// A Jet 3 row. From its end: the null bitmap, the count of variable columns,
// the jump table, then the offset table (entry 0 first, going backwards, the
// end of the variable data last), one byte an entry. The jump table has one
// entry per 256 bytes of row, each naming the first entry at or past that
// boundary; when the data itself ends short of the last boundary, the entry
// farthest from the count is a dummy.
class FilaJet3 final : public FilaJet {
 public:
  void Abre(Bytes fila, bool variablesTabla) override;
  bool Campo(const ColumnaJet& c, Bytes& datos) const override;

 private:
  std::size_t eod_ = 0;           // where the offset table ends: its last entry
  std::size_t primera_ = 0;       // entry 0 of the offset table
  std::size_t saltos_ = 0;        // real jump table entries
  std::size_t inicioSaltos_ = 0;  // the first one read (they run backwards too)
  std::size_t Desplazamiento(int k) const;
};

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

// Entry k of the offset table with the 256s the jump table adds to it: one
// for every entry, read in order, that names k or an entry before it.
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

bool FilaJet3::Campo(const ColumnaJet& c, Bytes& datos) const {
  if (!Bit(c)) return false;
  if (c.fija) return CampoFijo(c, 1, datos);
  if (c.variable >= variables_) return false;
  std::size_t inicio = Desplazamiento(c.variable), fin = Desplazamiento(c.variable + 1);
  if (inicio < 1 || inicio > fin || fin > eod_) Falla("una columna variable se sale de su registro");
  datos = fila_.subspan(inicio, fin - inicio);
  return true;
}

// Each byte's UTF-8 in one Windows code page, made once: Windows-1252 by the
// program's own table, the other ones of one byte a character by the system's
// converter.
class TablaCodigo {
 public:
  explicit TablaCodigo(int codigo) {
    if (codigo == 1252) {
      for (std::size_t b = 0; b < 256; ++b) Pon(b, DeCp1252(std::string(1, static_cast<char>(b))));
      return;
    }
    const bool unByte = codigo == 874 || (codigo >= 1250 && codigo <= 1258);
    const auto tabla = unByte ? sistema::TablaCodigo(codigo) : std::nullopt;
    if (!tabla)
      Falla("su texto está en la página de códigos " + std::to_string(codigo) + ", que este programa no lee");
    for (std::size_t b = 0; b < 256; ++b) {
      const std::string& c = (*tabla)[b];
      Pon(b, !c.empty() && c.size() <= 3 ? c : std::string("\xEF\xBF\xBD"));  // U+FFFD where it has none
    }
  }

  // At most three bytes of UTF-8 per byte read.
  void Utf8(Bytes d, std::string& s) const {
    s.resize(3 * d.size());
    char* p = s.data();
    for (std::uint8_t b : d) {
      if (b < 0x80) {
        *p++ = static_cast<char>(b);
      } else {
        std::memcpy(p, tabla_[b].data() + 1, 3);
        p += tabla_[b][0];
      }
    }
    s.resize(static_cast<std::size_t>(p - s.data()));
  }

 private:
  std::array<std::array<char, 4>, 256> tabla_{};  // length, then up to three bytes
  void Pon(std::size_t b, const std::string& u) {
    tabla_[b][0] = static_cast<char>(u.size());
    std::memcpy(tabla_[b].data() + 1, u.data(), u.size());
  }
};

class Jet3Decodificador final : public Decodificador {
 public:
  explicit Jet3Decodificador(int codigo) : Decodificador(kPagina3, kCuentaFilas, kDefinicion), codigo_(codigo) {}
  std::unique_ptr<FilaJet> NuevaFila() const override { return std::make_unique<FilaJet3>(); }
  void Texto(Bytes datos, std::string& salida) const override { codigo_.Utf8(datos, salida); }

 private:
  TablaCodigo codigo_;
};

}  // namespace

const Decodificador& Jet3(int codigo) {
  if (codigo == 0) codigo = 1252;
  static std::mutex guarda;
  static std::map<int, std::unique_ptr<Jet3Decodificador>> hechos;
  std::lock_guard<std::mutex> g(guarda);
  auto& d = hechos[codigo];
  if (!d) {
    try {
      d = std::make_unique<Jet3Decodificador>(codigo);
    } catch (...) {
      hechos.erase(codigo);
      throw;
    }
  }
  return *d;
}

}  // namespace velorina::jet
