#include "PaginaJet.h"

#include <cstring>

#include "../../Texto.h"

namespace velorina::jet {

namespace {

constexpr int kMaxColumnas = 255;  // Jet's limit per table
constexpr std::size_t kCuentaFilas = 12;  // a data page's row count; its row table follows
// 25-byte column entries, 12-byte real index entries, names in UCS-2 after
// two bytes of length.
constexpr FormaDefinicion kDefinicion{.version = 1, .filas = 16, .bloque = 40, .columnas = 63, .indice = 12,
                                      .columna = 25, .numero = 5, .variable = 7, .precision = 11, .marcas = 15,
                                      .fija = 21, .largo = 23, .marcasTexto = 16, .largoNombre = 2};

// A Jet 4 row: a two-byte column count, the fixed area, the variable data,
// the offset table (two bytes an entry, backwards from its end), the
// variable count and the null bitmap.
class FilaJet4 final : public FilaJet {
 public:
  void Abre(Bytes fila, bool variablesTabla) override;
  bool Campo(const ColumnaJet& c, Bytes& datos) const override;

 private:
  std::size_t tabla_ = 0;     // where the offset table starts
};

void FilaJet4::Abre(Bytes fila, bool variablesTabla) {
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

bool FilaJet4::Campo(const ColumnaJet& c, Bytes& datos) const {
  if (!Bit(c)) return false;
  if (c.fija) return CampoFijo(c, 2, datos);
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

class Jet4Decodificador final : public Decodificador {
 public:
  Jet4Decodificador() : Decodificador(kPagina, kCuentaFilas, kDefinicion) {}
  std::unique_ptr<FilaJet> NuevaFila() const override { return std::make_unique<FilaJet4>(); }
  void Texto(Bytes datos, std::string& salida) const override { TextoUtf8(datos, salida); }
};

}  // namespace

const Decodificador& Jet4() {
  static const Jet4Decodificador d;
  return d;
}

void TextoUtf8(Bytes d, std::string& s) {
  // Compressed text with no two-byte run, the usual case: each byte is a
  // character of U+0001-U+00FF, one or two bytes of UTF-8.
  if (d.size() >= 2 && d[0] == 0xFF && d[1] == 0xFE) {
    s.resize(2 * d.size());
    char* p = s.data();
    std::size_t i = 2;
    while (i < d.size()) {
      // Eight plain ASCII bytes at a time (none with the high bit, none zero).
      for (std::uint64_t w; i + 8 <= d.size(); i += 8, p += 8) {
        std::memcpy(&w, d.data() + i, 8);
        if (((w | ((w & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full)) & 0x8080808080808080ull) !=
            0x8080808080808080ull || (w & 0x8080808080808080ull) != 0)
          break;
        std::memcpy(p, &w, 8);
      }
      if (i >= d.size()) break;
      std::uint8_t b = d[i];
      if (b == 0) break;
      if (b < 0x80) {
        *p++ = static_cast<char>(b);
      } else {
        *p++ = static_cast<char>(0xC0 | (b >> 6));
        *p++ = static_cast<char>(0x80 | (b & 0x3F));
      }
      ++i;
    }
    if (i == d.size()) {
      s.resize(static_cast<std::size_t>(p - s.data()));
      return;
    }
  }
  // At most three bytes per byte read: a one-byte character gives up to three.
  s.resize(3 * d.size() + 3);
  Utf16AUtf8 u(s.data());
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

}  // namespace velorina::jet
