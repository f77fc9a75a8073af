#include "JetArchivo.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "platform/Sistema.h"
#include "platform/Texto.h"

namespace velorina::datos::jet {

namespace {

// ---- layout constants

constexpr std::size_t kMaxFilasPagina = 255;    // a moved row's pointer holds a 1-byte row number
constexpr std::uint16_t kBorrada = 0x8000;      // row offset flags
constexpr std::uint16_t kMovida = 0x4000;
constexpr std::uint16_t kOrdenGeneral = 0x0409;  // "General" sort order
constexpr std::uint16_t kCodigo1252 = 1252;
constexpr std::uint32_t kDuenoLval = 0x4C41564C;  // "LVAL" where a data page names its table

// What differs between the two versions' pages.
struct Formato {
  std::size_t pagina;
  std::size_t cuentaFilas;    // data page: where the row count sits; the row offsets follow
  std::size_t mapa;           // usage map row: type byte, then 4 + bitmap bytes
  std::size_t columnaTdef;    // bytes per column in a table definition
  std::size_t inicioColumnas; // where the columns start, with no indexes
  std::size_t bloqueCabecera; // bytes of the header page's encoded block
  bool jet3;
  std::size_t CabeceraDatos() const { return cuentaFilas + 2; }
  std::size_t PunterosMapa() const { return (mapa - 1) / 4; }
  std::size_t BitsPaginaMapa() const { return (pagina - 4) * 8; }  // pages covered by one 0x05 page
};
constexpr Formato kJet4{kPagina, 12, 69, 25, 63, 128, false};
constexpr Formato kJet3{kPagina3, 8, 133, 18, 43, 126, true};
constexpr std::uint32_t kPaginaCatalogo = 2;
constexpr std::uint32_t kPaginaMapas = 1;
// The creation date on the header page (2025-01-01); its whole part masks the password.
constexpr double kFechaCreacion = 45658.0;

void Pon16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Pon24(std::uint8_t* p, std::uint32_t v) {
  Pon16(p, v);
  p[2] = static_cast<std::uint8_t>(v >> 16);
}
void Pon32(std::uint8_t* p, std::uint32_t v) {
  Pon16(p, v);
  Pon16(p + 2, v >> 16);
}
void Pon64(std::uint8_t* p, std::uint64_t v) {
  Pon32(p, static_cast<std::uint32_t>(v));
  Pon32(p + 4, static_cast<std::uint32_t>(v >> 32));
}
void PonDoble(std::uint8_t* p, double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  Pon64(p, bits);
}
void Agrega16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
std::uint8_t* Bytes(std::string& s) { return reinterpret_cast<std::uint8_t*>(s.data()); }

[[noreturn]] void Falla(const std::string& m) { throw std::runtime_error(m); }

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t DiasCiviles(std::int64_t a, int m, int d) {
  a -= m <= 2;
  const std::int64_t era = (a >= 0 ? a : a - 399) / 400;
  const std::int64_t ae = a - era * 400;
  const std::int64_t dda = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t dde = ae * 365 + ae / 4 - ae / 100 + dda;
  return era * 146097 + dde - 719468;
}

// ---- pages to disk: consecutive pages are gathered and written at once

class Disco {
 public:
  Disco(const std::string& ruta, std::size_t pagina) : ruta_(ruta), pagina_(pagina) {
    fd_ = sistema::Abre(ruta, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd_ < 0) Falla(ruta + ": " + std::strerror(errno));
    tanda_.reserve(kTanda * pagina_);
  }
  ~Disco() {
    if (fd_ >= 0) sistema::Cierra(fd_);
  }
  Disco(const Disco&) = delete;
  Disco& operator=(const Disco&) = delete;

  void Escribe(std::uint32_t numero, const std::uint8_t* pagina) {
    if (tanda_.empty() || numero != primera_ + tanda_.size() / pagina_ || tanda_.size() == kTanda * pagina_) {
      Vacia();
      primera_ = numero;
    }
    tanda_.append(reinterpret_cast<const char*>(pagina), pagina_);
  }

  void Cierra() {
    Vacia();
    int fd = fd_;
    fd_ = -1;
    if (sistema::Cierra(fd) != 0) Falla(ruta_ + ": " + std::strerror(errno));
  }

 private:
  static constexpr std::size_t kTanda = 64;
  std::string ruta_;
  std::size_t pagina_;
  int fd_ = -1;
  std::uint32_t primera_ = 0;
  std::string tanda_;

  void Vacia() {
    std::size_t hecho = 0;
    const auto base = static_cast<std::int64_t>(primera_) * static_cast<std::int64_t>(pagina_);
    while (hecho < tanda_.size()) {
      const long long n = sistema::EscribeEn(fd_, tanda_.data() + hecho, tanda_.size() - hecho,
                                             base + static_cast<std::int64_t>(hecho));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Falla(ruta_ + ": " + std::strerror(n < 0 ? errno : ENOSPC));
      hecho += static_cast<std::size_t>(n);
    }
    tanda_.clear();
  }
};

// ---- a data page being filled: offsets grow from the header, rows from the end

class PaginaDatos {
 public:
  explicit PaginaDatos(const Formato& f) : f_(&f) {}
  void Empieza(std::uint32_t duenio) {
    std::memset(b_, 0, f_->pagina);
    b_[0] = 0x01;
    b_[1] = 0x01;
    Pon32(b_ + 4, duenio);
    filas_ = 0;
    fin_ = f_->pagina;
    abierta_ = true;
  }
  bool Abierta() const { return abierta_; }
  std::size_t Filas() const { return filas_; }
  bool Cabe(std::size_t largo) const {
    return abierta_ && filas_ < kMaxFilasPagina && f_->CabeceraDatos() + 2 * (filas_ + 1) + largo <= fin_;
  }
  // The most one row can hold on an empty page.
  std::size_t Maximo() const { return f_->pagina - f_->CabeceraDatos() - 2; }
  // The row's number on the page.
  std::size_t Agrega(const std::uint8_t* fila, std::size_t largo, std::uint16_t marcas) {
    fin_ -= largo;
    if (largo) std::memcpy(b_ + fin_, fila, largo);
    Pon16(b_ + f_->CabeceraDatos() + 2 * filas_, static_cast<std::uint32_t>(fin_) | marcas);
    return filas_++;
  }
  const std::uint8_t* Cierra() {
    Pon16(b_ + 2, static_cast<std::uint32_t>(fin_ - f_->CabeceraDatos() - 2 * filas_));
    Pon16(b_ + f_->cuentaFilas, static_cast<std::uint32_t>(filas_));
    abierta_ = false;
    return b_;
  }

 private:
  const Formato* f_;
  std::uint8_t b_[kPagina];
  std::size_t filas_ = 0;
  std::size_t fin_ = 0;
  bool abierta_ = false;
};

struct Columna {
  ColumnaJet c;
  bool fija = false;
  std::size_t tam = 0;      // bytes in the fixed area, or the text's byte limit
  std::size_t offFijo = 0;  // in the fixed area
  std::size_t indVar = 0;   // among the variable columns
};

// Bytes in the fixed area; Yes/No is fixed but lives in the null bitmap.
std::size_t TamFijo(TipoJet t) {
  switch (t) {
    case TipoJet::Integer: return 2;
    case TipoJet::Long: return 4;
    case TipoJet::Currency:
    case TipoJet::FechaHora: return 8;
    case TipoJet::Decimal: return 17;
    case TipoJet::SiNo:
    case TipoJet::Texto:
    case TipoJet::Ole:
    case TipoJet::Memo: return 0;
  }
  return 0;
}
bool EsFija(TipoJet t) { return TamFijo(t) > 0 || t == TipoJet::SiNo; }

// A decimal text ("-12.345") as a Decimal of `escala` places: false when it
// is not one, has more places, or does not fit 128 bits.
bool LeeDecimal(std::string_view t, int escala, bool& negativo, unsigned __int128& entero) {
  negativo = !t.empty() && t[0] == '-';
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
  entero = 0;
  int decimales = -1;  // none seen until the point
  bool digitos = false;
  for (char ch : t) {
    if (ch == '.' && decimales < 0) {
      decimales = 0;
      continue;
    }
    if (ch < '0' || ch > '9' || decimales == escala) return false;
    if (entero > (~static_cast<unsigned __int128>(0) - 9) / 10) return false;
    entero = entero * 10 + static_cast<unsigned>(ch - '0');
    digitos = true;
    if (decimales >= 0) ++decimales;
  }
  for (int k = std::max(decimales, 0); k < escala; ++k) {
    if (entero > ~static_cast<unsigned __int128>(0) / 10) return false;
    entero *= 10;
  }
  return digitos;
}

// "YYYY-MM-DD", then optionally " HH:MM" or " HH:MM:SS".
bool LeeFechaHora(std::string_view t, Fecha& f, int& segundos) {
  auto dia = LeeFechaISO(t.substr(0, 10));
  if (!dia || (t.size() > 10 && t[10] != ' ' && t[10] != 'T')) return false;
  f = *dia;
  segundos = 0;
  if (t.size() <= 11) return t.size() == 10;
  auto dos = [&](std::size_t i, int tope, int& v) {
    if (i + 2 > t.size() || t[i] < '0' || t[i] > '9' || t[i + 1] < '0' || t[i + 1] > '9') return false;
    v = (t[i] - '0') * 10 + (t[i + 1] - '0');
    return v <= tope;
  };
  int h = 0, m = 0, s = 0;
  if (!dos(11, 23, h) || t.size() < 16 || t[13] != ':' || !dos(14, 59, m)) return false;
  if (t.size() > 16 && (t[16] != ':' || t.size() != 19 || !dos(17, 59, s))) return false;
  segundos = h * 3600 + m * 60 + s;
  return true;
}

}  // namespace

// ---- public helpers

double DiasJet(const Fecha& f, int segundosDelDia) {
  const std::int64_t dias = DiasCiviles(f.anio, f.mes, f.dia) - DiasCiviles(1899, 12, 30);
  const double fraccion = segundosDelDia / 86400.0;
  return dias >= 0 ? static_cast<double>(dias) + fraccion : static_cast<double>(dias) - fraccion;
}

void CodificaTexto(std::string_view utf8, bool comprimir, bool mixta, std::string& destino) {
  if (utf8.empty()) return;
  const std::size_t inicio = destino.size();
  const std::size_t ascii = PrefijoAscii(utf8);
  if (comprimir && ascii == utf8.size() && utf8.find('\0') == std::string_view::npos) {
    if (utf8.size() <= 2) {  // FF FE and the bytes would not be shorter
      for (char c : utf8) Agrega16(destino, static_cast<unsigned char>(c));
      return;
    }
    destino += "\xFF\xFE";
    destino += utf8;
    return;
  }
  // UTF-16 code units, then the shortest allowed form.
  std::u16string u;
  AgregaUtf16(utf8, u);
  bool todosUno = true, algunoConCero = false;
  for (char16_t c : u) {
    if (c == 0 || c > 0xFF) todosUno = false;
    if ((c & 0xFF) == 0) algunoConCero = true;  // would read as a mode switch
  }
  if (comprimir && !algunoConCero && (todosUno || mixta)) {
    std::string z = "\xFF\xFE";
    bool uno = true;
    for (char16_t c : u) {
      bool esUno = c <= 0xFF;
      if (esUno != uno) {
        z += '\0';
        uno = esUno;
      }
      if (uno) {
        z += static_cast<char>(c);
      } else {
        Agrega16(z, c);
      }
    }
    if (z.size() < 2 * u.size()) {
      destino += z;
      return;
    }
  }
  destino.resize(inicio);
  for (char16_t c : u) Agrega16(destino, c);
}

void Rc4(const std::uint8_t* clave, std::size_t largoClave, std::uint8_t* datos, std::size_t largo) {
  std::uint8_t s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
  for (std::size_t i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + clave[i % largoClave]) & 0xFF;
    std::swap(s[i], s[j]);
  }
  for (std::size_t k = 0, i = 0, j = 0; k < largo; ++k) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    datos[k] ^= s[(s[i] + s[j]) & 0xFF];
  }
}

// ---- the file

struct ArchivoJet::Impl {
  struct Tabla {
    explicit Tabla(const Formato& f) : pagina(f), desborde(f) {}
    std::string nombre;
    std::vector<Columna> columnas;
    std::size_t fijos = 0;    // bytes of the fixed area
    std::size_t variables = 0;
    std::uint32_t tdef = 0;   // its definition page
    bool sistema = false;
    bool vigente = true;      // false once replaced by a table of the same name
    std::uint32_t filas = 0;  // rows a reader finds
    PaginaDatos pagina;
    PaginaDatos desborde;     // rows moved off their page
    std::uint32_t numeroDesborde = 0;
    std::vector<std::uint32_t> paginas;  // data pages, for the usage map
  };

  const Formato& f;
  Disco disco;
  OpcionesJet opciones;
  std::uint32_t siguiente = 3;  // 0 header, 1 usage maps, 2 MSysObjects
  std::vector<std::unique_ptr<Tabla>> tablas;
  std::string fila;  // reused row buffer
  std::string valor;  // reused value buffer
  PaginaDatos lval;   // long values, shared by every table
  std::uint32_t numeroLval = 0;
  bool terminado = false;

  Impl(const std::string& ruta, OpcionesJet o)
      : f(o.version == VersionJet::Jet3 ? kJet3 : kJet4), disco(ruta, f.pagina), opciones(std::move(o)), lval(f) {}

  std::unique_ptr<Tabla> Nueva(std::string nombre, std::vector<ColumnaJet> cols, std::uint32_t tdef) const {
    auto t = std::make_unique<Tabla>(f);
    t->nombre = std::move(nombre);
    t->tdef = tdef;
    for (ColumnaJet& c : cols) {
      Columna col;
      col.fija = EsFija(c.tipo);
      if (col.fija) {
        col.tam = TamFijo(c.tipo);
        col.offFijo = t->fijos;
        t->fijos += col.tam;
      } else {
        // A text's limit in bytes: two a character in Jet 4, one in Jet 3.
        col.tam = c.tipo == TipoJet::Texto ? static_cast<std::size_t>(c.largo) * (f.jet3 ? 1 : 2) : 0;
        col.indVar = t->variables++;
      }
      if (c.tipo == TipoJet::Texto && (c.largo <= 0 || c.largo > 255))
        Falla(t->nombre + "." + c.nombre + ": un texto tiene de 1 a 255 caracteres");
      col.c = std::move(c);
      t->columnas.push_back(std::move(col));
    }
    if (t->columnas.empty() || t->columnas.size() > 255) Falla(t->nombre + ": de 1 a 255 columnas");
    return t;
  }

  // ---- rows

  // The null bitmap, the fixed area, and each variable column's start, shared
  // by both row layouts; `inicio` is where the fixed area starts.
  std::size_t Campos(const Tabla& t, const std::vector<Valor>& v, std::size_t inicio, std::uint8_t* nulos,
                     std::size_t* offsets) {
    const std::size_t n = t.columnas.size();
    if (v.size() != n) Falla(t.nombre + ": fila de " + std::to_string(v.size()) + " valores para " +
                             std::to_string(n) + " columnas");
    fila.append(t.fijos, '\0');
    for (std::size_t i = 0; i < n; ++i) {
      const Columna& c = t.columnas[i];
      bool bit = c.c.tipo == TipoJet::SiNo ? !EsNuloOCero(v[i]) : !v[i].EsNulo();
      if (bit) nulos[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
      if (!c.fija) {
        offsets[c.indVar] = fila.size();
        if (!v[i].EsNulo()) Variable(t, c, v[i]);
      } else if (!v[i].EsNulo() && c.tam) {
        Fijo(t, c, v[i], Bytes(fila) + inicio + c.offFijo);
      }
    }
    return n;
  }

  void Codifica(const Tabla& t, const std::vector<Valor>& v) {
    fila.clear();
    std::uint8_t nulos[32] = {};
    std::size_t offsets[257];
    const std::size_t cuenta = f.jet3 ? 1 : 2;
    fila.append(cuenta, '\0');
    const std::size_t n = Campos(t, v, cuenta, nulos, offsets);
    if (f.jet3) fila[0] = static_cast<char>(n);
    else Pon16(Bytes(fila), static_cast<std::uint32_t>(n));
    if (t.variables) {
      offsets[t.variables] = fila.size();  // end of the variable data
      if (f.jet3) Desplazamientos3(t, offsets, (n + 7) / 8);
      else Desplazamientos4(t, offsets);
    }
    fila.append(reinterpret_cast<const char*>(nulos), (n + 7) / 8);
    if (fila.size() > lval.Maximo()) Falla(t.nombre + ": fila demasiado larga");
  }

  // Jet 4: two-byte offsets, backwards (the end of the data first), then their count.
  void Desplazamientos4(const Tabla& t, const std::size_t* offsets) {
    for (std::size_t k = t.variables + 1; k-- > 0;) Agrega16(fila, static_cast<std::uint32_t>(offsets[k]));
    Agrega16(fila, static_cast<std::uint32_t>(t.variables));
  }

  // Jet 3: one-byte offsets, backwards (the end of the data first); then a
  // jump table naming, for each 256 bytes the offsets cross, the first entry
  // past that boundary (largest first, so a reader going back from the count
  // meets them in order); then their count. The table has one entry per 256
  // bytes of the whole row: when the data ends short of that, a dummy 0xFF
  // comes first.
  void Desplazamientos3(const Tabla& t, const std::size_t* offsets, std::size_t bytesNulos) {
    const std::size_t nv = t.variables, fin = offsets[nv];
    const std::size_t saltos = fin / 256;
    const std::size_t cola = 1 + nv + 1 + bytesNulos;  // offsets, count, bitmap
    std::size_t largo = fin + cola + saltos;
    bool relleno = (largo - 1) / 256 != saltos;
    if (relleno && (largo / 256 != saltos + 1)) Falla(t.nombre + ": fila que Jet 3 no puede guardar");
    for (std::size_t k = nv + 1; k-- > 0;) fila += static_cast<char>(offsets[k] & 0xFF);
    if (relleno) fila += '\xFF';
    for (std::size_t b = saltos; b >= 1; --b) {
      std::size_t k = 0;
      while (offsets[k] < 256 * b) ++k;
      fila += static_cast<char>(k);
    }
    fila += static_cast<char>(nv);
  }

  [[noreturn]] static void NoCabe(const Tabla& t, const Columna& c, const Valor& v) {
    std::string texto = v.Texto() ? "\"" + *v.Texto() + "\"" : "el valor";
    Falla(t.nombre + "." + c.c.nombre + ": " + texto + " no cabe en la columna");
  }

  void Fijo(const Tabla& t, const Columna& c, const Valor& v, std::uint8_t* p) const {
    switch (c.c.tipo) {
      case TipoJet::Integer:
      case TipoJet::Long: {
        const std::int64_t* e = v.Entero();
        const std::int64_t tope = c.c.tipo == TipoJet::Long ? std::numeric_limits<std::int32_t>::max()
                                                            : std::numeric_limits<std::int16_t>::max();
        if (!e || *e > tope || *e < -tope - 1) NoCabe(t, c, v);
        if (c.c.tipo == TipoJet::Long) {
          Pon32(p, static_cast<std::uint32_t>(*e));
        } else {
          Pon16(p, static_cast<std::uint32_t>(*e));
        }
        return;
      }
      case TipoJet::Currency: {
        std::optional<Moneda> m;
        if (const Moneda* mm = v.ComoMonedaSiEs()) m = *mm;
        else if (const std::int64_t* e = v.Entero()) m = Moneda::Entera(*e);
        else if (const std::string* s = v.Texto()) m = LeeMoneda(*s);
        if (!m) NoCabe(t, c, v);
        Pon64(p, static_cast<std::uint64_t>(m->diezmilesimas));
        return;
      }
      case TipoJet::Decimal: {
        std::string texto;
        if (const Moneda* m = v.ComoMonedaSiEs()) texto = TextoPlano(*m);
        else if (const std::int64_t* e = v.Entero()) texto = std::to_string(*e);
        else if (const std::string* s = v.Texto()) texto = *s;
        bool negativo = false;
        unsigned __int128 entero = 0;
        if (!LeeDecimal(texto, c.c.escala, negativo, entero)) NoCabe(t, c, v);
        p[0] = negativo ? 0x80 : 0x00;
        for (int palabra = 0; palabra < 4; ++palabra)  // the most significant 32 bits first
          Pon32(p + 1 + 4 * palabra, static_cast<std::uint32_t>(entero >> (32 * (3 - palabra))));
        return;
      }
      case TipoJet::FechaHora: {
        Fecha fe;
        int segundos = 0;
        if (const Fecha* ff = v.ComoFechaSiEs()) fe = *ff;
        else if (!v.Texto() || !LeeFechaHora(*v.Texto(), fe, segundos)) NoCabe(t, c, v);
        PonDoble(p, DiasJet(fe, segundos));
        return;
      }
      default: NoCabe(t, c, v);
    }
  }

  // A text's bytes as the version keeps them, appended to `destino`; false
  // when Jet 3's code page has no such character.
  bool TextoDe(const Valor& v, bool comprimir, std::string& destino) const {
    const std::string* s = v.Texto();
    std::string otro;
    if (!s) s = &(otro = ComoTexto(v));
    if (!f.jet3) {
      CodificaTexto(*s, comprimir, opciones.compresionMixta, destino);
      return true;
    }
    const std::size_t antes = destino.size();
    AgregaCp1252(*s, destino);
    return DeCp1252(std::string_view(destino).substr(antes)) == *s;
  }

  void Variable(const Tabla& t, const Columna& c, const Valor& v) {
    if (c.c.tipo == TipoJet::Memo) return Memo(t, c, v);
    if (c.c.tipo != TipoJet::Texto) NoCabe(t, c, v);
    const std::size_t antes = fila.size();
    if (!TextoDe(v, c.c.comprimida, fila)) NoCabe(t, c, v);
    // The limit counts characters: UCS-2 bytes, or FF FE and one byte each.
    std::size_t bytes = fila.size() - antes;
    std::size_t unidades = bytes;
    if (!f.jet3 && bytes >= 2 && fila[antes] == '\xFF' && fila[antes + 1] == '\xFE') {
      unidades = 0;
      bool uno = true;
      for (std::size_t i = antes + 2; i < fila.size();) {
        if (fila[i] == '\0') {
          uno = !uno;
          ++i;
        } else {
          unidades += 2;
          i += uno ? 1 : 2;
        }
      }
    }
    if (unidades > c.tam) NoCabe(t, c, v);
  }

  // A Memo: a 12-byte head (length, where it is, a pointer), then the bytes
  // when they stay in the row; else one LVAL row, or a chain of them each
  // starting with the pointer to the next. Jet 4 compresses a memo of at
  // most 1024 characters, as Access does.
  void Memo(const Tabla& t, const Columna& c, const Valor& v) {
    valor.clear();
    if (!TextoDe(v, c.c.comprimida && Caracteres(v) <= 1024, valor)) NoCabe(t, c, v);
    if (valor.size() > 0xFFFFFF) NoCabe(t, c, v);
    std::uint8_t cabeza[12] = {};
    Pon24(cabeza, static_cast<std::uint32_t>(valor.size()));
    if (valor.size() <= opciones.memoEnLinea) {
      cabeza[3] = 0x80;
      fila.append(reinterpret_cast<const char*>(cabeza), sizeof cabeza);
      fila += valor;
      return;
    }
    if (valor.size() <= lval.Maximo()) {
      cabeza[3] = 0x40;
      Pon32(cabeza + 4, Lval(valor.data(), valor.size(), nullptr));
    } else {
      // Pieces written last first, so each knows where the next one is.
      const std::size_t trozo = lval.Maximo() - 4;
      std::uint32_t proximo = 0;
      for (std::size_t k = (valor.size() - 1) / trozo + 1; k-- > 0;) {
        std::size_t desde = k * trozo;
        proximo = Lval(valor.data() + desde, std::min(trozo, valor.size() - desde), &proximo);
      }
      Pon32(cabeza + 4, proximo);
    }
    fila.append(reinterpret_cast<const char*>(cabeza), sizeof cabeza);
  }

  static std::size_t Caracteres(const Valor& v) {
    const std::string* s = v.Texto();
    std::size_t n = 0;
    if (s)
      for (char ch : *s) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    return n;
  }

  // One LVAL row (after the pointer to the next piece, when there is one):
  // its pointer, row number in the low byte and page above it.
  std::uint32_t Lval(const char* datos, std::size_t largo, const std::uint32_t* proximo) {
    std::string r;
    if (proximo) {
      r.resize(4);
      Pon32(Bytes(r), *proximo);
    }
    r.append(datos, largo);
    if (!lval.Cabe(r.size())) {
      if (lval.Abierta()) disco.Escribe(numeroLval, lval.Cierra());
      numeroLval = siguiente++;
      lval.Empieza(kDuenoLval);
    }
    std::size_t n = lval.Agrega(Bytes(r), r.size(), 0);
    return numeroLval << 8 | static_cast<std::uint32_t>(n);
  }

  // ---- pages

  void CierraPagina(Tabla& t, PaginaDatos& p, std::uint32_t numero) {
    disco.Escribe(numero, p.Cierra());
    t.paginas.push_back(numero);
  }

  // Room for `largo` bytes on the table's current page; full pages go to disk.
  PaginaDatos& PaginaPara(Tabla& t, std::size_t largo) {
    if (!t.pagina.Cabe(largo)) {
      if (t.pagina.Abierta()) CierraPagina(t, t.pagina, siguiente++);
      t.pagina.Empieza(t.tdef);
    }
    return t.pagina;
  }

  void Pon(Tabla& t, const std::vector<Valor>& v, Marca marca) {
    Codifica(t, v);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(fila.data());
    switch (marca) {
      case Marca::Normal:
        PaginaPara(t, fila.size()).Agrega(bytes, fila.size(), 0);
        ++t.filas;
        return;
      case Marca::Borrada:
        PaginaPara(t, 0).Agrega(nullptr, 0, kBorrada);
        return;
      case Marca::Movida: {
        if (!t.desborde.Cabe(fila.size())) {
          if (t.desborde.Abierta()) CierraPagina(t, t.desborde, t.numeroDesborde);
          t.numeroDesborde = siguiente++;  // numbered now: the pointer needs it
          t.desborde.Empieza(t.tdef);
        }
        std::size_t n = t.desborde.Agrega(bytes, fila.size(), kBorrada);
        std::uint8_t puntero[4];
        puntero[0] = static_cast<std::uint8_t>(n);
        Pon24(puntero + 1, t.numeroDesborde);
        PaginaPara(t, 4).Agrega(puntero, 4, kMovida);
        ++t.filas;
        return;
      }
    }
  }

  // ---- the end: catalog, maps, definitions, header

  void Termina() {
    for (auto& t : tablas) {
      if (t->pagina.Abierta()) CierraPagina(*t, t->pagina, siguiente++);
      if (t->desborde.Abierta()) CierraPagina(*t, t->desborde, t->numeroDesborde);
    }
    if (lval.Abierta()) disco.Escribe(numeroLval, lval.Cierra());
    std::unique_ptr<Tabla> catalogo = Catalogo();
    std::vector<Tabla*> todas = {catalogo.get()};
    for (auto& t : tablas) todas.push_back(t.get());
    Mapas(todas);
    for (Tabla* t : todas) Definicion(*t);
    Cabecera();
    disco.Cierra();
    terminado = true;
  }

  std::unique_ptr<Tabla> Catalogo() {
    auto cat = Nueva("MSysObjects",
                     {{"Id", TipoJet::Long}, {"Name", TipoJet::Texto, 128, false}, {"Type", TipoJet::Integer},
                      {"Flags", TipoJet::Long}, {"LvProp", TipoJet::Ole}},
                     kPaginaCatalogo);
    cat->sistema = true;
    const std::int64_t kSistema = std::numeric_limits<std::int32_t>::min();  // flag 0x80000000
    Pon(*cat, {static_cast<std::int64_t>(kPaginaCatalogo), "MSysObjects", 1, kSistema, Nulo{}}, Marca::Normal);
    for (auto& t : tablas)
      if (t->vigente) Pon(*cat, {static_cast<std::int64_t>(t->tdef), t->nombre, 1, 0, Nulo{}}, Marca::Normal);
    if (cat->pagina.Abierta()) CierraPagina(*cat, cat->pagina, siguiente++);
    return cat;
  }

  // A table's map row: inline bitmap when its pages fit one, else pointers
  // to map pages (type 0x05) written here.
  std::string MapaDe(const Tabla& t) {
    std::string m(f.mapa, '\0');
    std::uint8_t* p = Bytes(m);
    std::uint32_t menor = std::numeric_limits<std::uint32_t>::max(), mayor = 0;
    for (std::uint32_t n : t.paginas) {
      menor = std::min(menor, n);
      mayor = std::max(mayor, n);
    }
    const std::size_t bitsEnLinea = (f.mapa - 5) * 8;
    if (t.paginas.empty() || mayor - (menor & ~7u) < bitsEnLinea) {
      const std::uint32_t base = t.paginas.empty() ? 0 : (menor & ~7u);
      p[0] = 0x00;
      Pon32(p + 1, base);
      for (std::uint32_t n : t.paginas) p[5 + (n - base) / 8] |= static_cast<std::uint8_t>(1u << ((n - base) % 8));
      return m;
    }
    const std::size_t porHoja = f.BitsPaginaMapa();
    if (mayor / porHoja >= f.PunterosMapa()) Falla(t.nombre + ": demasiadas páginas para su mapa");
    p[0] = 0x01;
    std::vector<std::uint8_t> hoja(f.pagina);
    for (std::size_t k = 0; k <= mayor / porHoja; ++k) {
      std::fill(hoja.begin(), hoja.end(), 0);
      hoja[0] = 0x05;
      hoja[1] = 0x01;
      bool alguna = false;
      for (std::uint32_t n : t.paginas) {
        if (n / porHoja != k) continue;
        std::size_t bit = n % porHoja;
        hoja[4 + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
        alguna = true;
      }
      if (!alguna) continue;
      const std::uint32_t numero = siguiente++;
      disco.Escribe(numero, hoja.data());
      Pon32(p + 1 + 4 * k, numero);
    }
    return m;
  }

  // Every table's used-pages map and (empty) free-space map, as rows of data
  // pages of no table: page 1 first. Each table keeps where its two rows are.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> punteros;  // per table: used, free (page << 8 | row)

  void Mapas(const std::vector<Tabla*>& todas) {
    std::vector<std::string> filas;
    for (Tabla* t : todas) {
      filas.push_back(MapaDe(*t));
      std::string libre(f.mapa, '\0');
      filas.push_back(std::move(libre));
    }
    PaginaDatos hoja(f);
    std::uint32_t numero = kPaginaMapas;
    hoja.Empieza(0);
    std::vector<std::uint32_t> donde;
    for (std::string& fm : filas) {
      if (!hoja.Cabe(fm.size())) {
        disco.Escribe(numero, hoja.Cierra());
        numero = siguiente++;
        hoja.Empieza(0);
      }
      std::size_t r = hoja.Agrega(Bytes(fm), fm.size(), 0);
      donde.push_back(numero << 8 | static_cast<std::uint32_t>(r));
    }
    disco.Escribe(numero, hoja.Cierra());
    punteros.clear();
    for (std::size_t i = 0; i < todas.size(); ++i) punteros.push_back({donde[2 * i], donde[2 * i + 1]});
    indicePunteros.clear();
    for (Tabla* t : todas) indicePunteros.push_back(t);
  }
  std::vector<const Tabla*> indicePunteros;

  // Variable columns: their place in the offset table; fixed ones: how many
  // variable ones precede them.
  static std::size_t EntradaVariable(const Tabla& t, std::size_t k) {
    const Columna& c = t.columnas[k];
    if (!c.fija) return c.indVar;
    std::size_t antes = 0;
    for (std::size_t j = 0; j < k; ++j) antes += !t.columnas[j].fija;
    return antes;
  }

  // The size a definition declares: Yes/No says 1, a Memo 0.
  static std::size_t TamDeclarado(const Columna& c) { return c.c.tipo == TipoJet::SiNo ? 1 : c.tam; }

  // A Decimal's precision and scale where other columns keep the sort order.
  static void PonOrdenOEscala(const Columna& c, std::uint8_t* p) {
    if (c.c.tipo == TipoJet::Decimal) {
      p[0] = static_cast<std::uint8_t>(c.c.precision);
      p[1] = static_cast<std::uint8_t>(c.c.escala);
    } else {
      Pon16(p, kOrdenGeneral);
    }
  }

  // Jet 4: 25 bytes per column, UCS-2 names after a two-byte length.
  void Columnas4(const Tabla& t, std::string& d) const {
    std::string nombres;
    for (std::size_t k = 0; k < t.columnas.size(); ++k) {
      const Columna& c = t.columnas[k];
      std::string e(f.columnaTdef, '\0');
      std::uint8_t* p = Bytes(e);
      p[0] = static_cast<std::uint8_t>(c.c.tipo);
      Pon16(p + 5, static_cast<std::uint32_t>(k));
      Pon16(p + 7, static_cast<std::uint32_t>(EntradaVariable(t, k)));
      Pon16(p + 9, static_cast<std::uint32_t>(k + 1));
      PonOrdenOEscala(c, p + 11);
      p[15] = c.fija ? 0x03 : 0x02;
      p[16] = (c.c.tipo == TipoJet::Texto || c.c.tipo == TipoJet::Memo) && c.c.comprimida ? 0x01 : 0x00;
      Pon16(p + 21, static_cast<std::uint32_t>(c.fija ? c.offFijo : 0));
      Pon16(p + 23, static_cast<std::uint32_t>(TamDeclarado(c)));
      d += e;
      std::string nombre;
      CodificaTexto(c.c.nombre, false, false, nombre);
      Agrega16(nombres, static_cast<std::uint32_t>(nombre.size()));
      nombres += nombre;
    }
    d += nombres;
  }

  // Jet 3: 18 bytes per column (sort order and code page as Access 97 leaves
  // them), Windows-1252 names after a one-byte length.
  void Columnas3(const Tabla& t, std::string& d) const {
    std::string nombres;
    for (std::size_t k = 0; k < t.columnas.size(); ++k) {
      const Columna& c = t.columnas[k];
      std::string e(f.columnaTdef, '\0');
      std::uint8_t* p = Bytes(e);
      p[0] = static_cast<std::uint8_t>(c.c.tipo);
      Pon16(p + 1, static_cast<std::uint32_t>(k));
      Pon16(p + 3, static_cast<std::uint32_t>(EntradaVariable(t, k)));
      Pon16(p + 5, static_cast<std::uint32_t>(k));
      Pon16(p + 7, 1);
      PonOrdenOEscala(c, p + 9);
      Pon16(p + 11, kCodigo1252);
      p[13] = c.fija ? 0x03 : 0x02;
      Pon16(p + 14, static_cast<std::uint32_t>(c.fija ? c.offFijo : 0));
      Pon16(p + 16, static_cast<std::uint32_t>(TamDeclarado(c)));
      d += e;
      std::string nombre = ACp1252(c.c.nombre);
      if (nombre.size() > 64) Falla(t.nombre + ": nombre de columna demasiado largo");
      nombres += static_cast<char>(nombre.size());
      nombres += nombre;
    }
    d += nombres;
  }

  void Definicion(const Tabla& t) {
    std::size_t i = 0;
    while (indicePunteros[i] != &t) ++i;
    std::string d(f.inicioColumnas, '\0');
    if (f.jet3) Columnas3(t, d);
    else Columnas4(t, d);
    Agrega16(d, 0xFFFF);  // no long-value columns
    if (d.size() > f.pagina) Falla(t.nombre + ": definición demasiado larga");
    std::uint8_t* p = Bytes(d);
    p[0] = 0x02;
    p[1] = 0x01;
    const auto n = static_cast<std::uint32_t>(t.columnas.size());
    Pon32(p + 8, static_cast<std::uint32_t>(d.size() - 8));
    // The rest of the block: the same fields, 20 bytes further on in Jet 4.
    const std::size_t o = f.jet3 ? 0 : 4;
    if (f.jet3) {
      p[2] = 'V';
      p[3] = 'C';
    } else {
      Pon16(p + 2, static_cast<std::uint32_t>(kPagina - d.size()));
      p[24] = 0x01;
    }
    Pon32(p + 12 + o, t.filas);
    const std::size_t bloque = f.jet3 ? 20 : 40;  // table type, then the counts and map pointers
    p[bloque] = t.sistema ? 0x53 : 0x4E;
    Pon16(p + bloque + 1, n);
    Pon16(p + bloque + 3, static_cast<std::uint32_t>(t.variables));
    Pon16(p + bloque + 5, n);
    Pon32(p + bloque + 15, punteros[i].first);
    Pon32(p + bloque + 19, punteros[i].second);
    d.resize(f.pagina, '\0');
    disco.Escribe(t.tdef, Bytes(d));
  }

  // Page 0: the version at 0x14 and the block at 0x18, RC4-encoded: code
  // page, database key 0 (pages not encoded), the password (Jet 4: UCS-2
  // masked with the creation date's whole days; Jet 3: plain bytes), sort order.
  void Cabecera() {
    std::uint8_t p[kPagina] = {};
    p[1] = 0x01;
    std::memcpy(p + 4, "Standard Jet DB", 16);
    p[0x14] = f.jet3 ? 0x00 : 0x01;
    Pon16(p + 0x3C, kCodigo1252);
    Pon32(p + 0x3E, 0);
    std::string clave;
    if (f.jet3) {
      clave = ACp1252(opciones.contrasena);
      if (clave.size() > 20) Falla("contraseña de más de 20 caracteres");
      std::memcpy(p + 0x42, clave.data(), clave.size());
      Pon16(p + 0x3A, kOrdenGeneral);
    } else {
      CodificaTexto(opciones.contrasena, false, false, clave);
      if (clave.size() > 40) Falla("contraseña de más de 20 caracteres");
      const auto mascara = static_cast<std::uint32_t>(static_cast<std::int64_t>(kFechaCreacion));
      for (std::size_t k = 0; k < 40; k += 4) Pon32(p + 0x42 + k, mascara);
      for (std::size_t k = 0; k < clave.size(); ++k) p[0x42 + k] ^= static_cast<std::uint8_t>(clave[k]);
      Pon16(p + 0x6E, kOrdenGeneral);
      PonDoble(p + 0x72, kFechaCreacion);
    }
    static const std::uint8_t kClave[4] = {0xC7, 0xDA, 0x39, 0x6B};
    Rc4(kClave, sizeof kClave, p + 0x18, f.bloqueCabecera);
    disco.Escribe(0, p);
  }
};

ArchivoJet::ArchivoJet(const std::string& ruta, OpcionesJet opciones)
    : impl_(std::make_unique<Impl>(ruta, opciones)) {}

ArchivoJet::~ArchivoJet() = default;

int ArchivoJet::Tabla(const std::string& nombre, std::vector<ColumnaJet> columnas) {
  if (impl_->terminado) Falla("archivo ya terminado");
  for (auto& t : impl_->tablas)
    if (t->vigente && UCase(t->nombre) == UCase(nombre)) t->vigente = false;
  impl_->tablas.push_back(impl_->Nueva(nombre, std::move(columnas), impl_->siguiente++));
  return static_cast<int>(impl_->tablas.size() - 1);
}

void ArchivoJet::Fila(int tabla, const std::vector<Valor>& valores, Marca marca) {
  if (impl_->terminado || tabla < 0 || static_cast<std::size_t>(tabla) >= impl_->tablas.size())
    Falla("tabla desconocida");
  impl_->Pon(*impl_->tablas[static_cast<std::size_t>(tabla)], valores, marca);
}

void ArchivoJet::Termina() {
  if (impl_->terminado) Falla("archivo ya terminado");
  impl_->Termina();
}

}  // namespace velorina::datos::jet
