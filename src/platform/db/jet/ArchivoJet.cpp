#include "ArchivoJet.h"

#include <fcntl.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "../../Errores.h"
#include "../../Sistema.h"
#include "CatalogoJet.h"

namespace velorina::jet {

namespace {

constexpr int kMaxSaltos = 4;  // a moved row moved again, at most this often
constexpr std::string_view kFirma = "Standard Jet DB";
constexpr std::size_t kVersion = 0x14;

[[noreturn]] void NoSeLee(const std::string& ruta, const std::string& por) {
  throw ErrorEjecucion(SQLITE_CORRUPT, "No se puede leer la base de datos de Access '" + ruta + "': " + por);
}

[[noreturn]] void Danado(const std::string& ruta, const std::string& por) {
  throw ErrorEjecucion(SQLITE_CORRUPT, MensajeDanado(ruta, por));
}

}  // namespace

ArchivoJet::ArchivoJet(std::string ruta, const Decodificador& formato)
    : ruta_(std::move(ruta)), formato_(formato) {
  fd_ = sistema::Abre(ruta_, O_RDONLY);
  if (fd_ < 0) NoSeLee(ruta_, std::strerror(errno));
  try {
    sistema::Info info;
    if (sistema::ConsultaFd(fd_, info) != 0) NoSeLee(ruta_, std::strerror(errno));
    const auto tamano = static_cast<std::uint64_t>(info.tamano);
    if (tamano % formato_.TamanoPagina() != 0)
      Danado(ruta_, "su largo no es un número entero de páginas (está truncado)");
    paginas_ = tamano / formato_.TamanoPagina();
    LeeTablas();
  } catch (...) {
    sistema::Cierra(fd_);
    throw;
  }
}

ArchivoJet::~ArchivoJet() { sistema::Cierra(fd_); }

// Page 0 is the database's own, of the version the decoder reads.
void ArchivoJet::CompruebaCabecera() const {
  Pagina buffer;
  Bytes p;
  try {
    p = Lee(0, buffer);
  } catch (const ErrorJet& e) {
    Danado(ruta_, e.what());
  }
  const std::string_view firma(reinterpret_cast<const char*>(p.data()) + 4, kFirma.size());
  if (p[0] != 0 || firma != kFirma || p[kVersion] != formato_.Definicion().version)
    Danado(ruta_, "su estructura no se reconoce");
}

// The catalog, then each user table's definition: one that cannot be read
// leaves the others readable, and is told when it is used.
void ArchivoJet::LeeTablas() {
  CompruebaCabecera();
  TablaJet objetos;
  std::vector<EntradaCatalogo> catalogo;
  try {
    objetos = LeeDefinicion(*this, kPaginaCatalogo);
    // The catalog's own rows on pages past the end: tables would be missing
    // without a word.
    if (!EnElArchivo(objetos.mapa)) Danado(ruta_, "su catálogo está incompleto (el archivo está truncado)");
    catalogo = LeeCatalogo(*this, objetos);
  } catch (const ErrorJet& e) {
    Danado(ruta_, std::string("no se puede leer su catálogo: ") + e.what());
  }
  if (catalogo.empty()) Danado(ruta_, "no se puede leer su catálogo");
  for (const EntradaCatalogo& e : catalogo) {
    if (!DeUsuario(e)) continue;
    try {
      tablas_.push_back(LeeDefinicion(*this, e.definicion));
    } catch (const ErrorJet&) {
      danadas_.emplace_back(e.nombre, MensajeDanado(ruta_, "no se puede leer la definición de la tabla '" + e.nombre + "'"));
      continue;
    }
    TablaJet& t = tablas_.back();
    t.nombre = e.nombre;
    t.filas = std::max(t.filas, Paginas(t));
  }
}

// Whether every page a usage map names lies inside the file.
bool ArchivoJet::EnElArchivo(const std::vector<std::uint8_t>& mapa) const {
  try {
    MapaPaginas paginas(*this, mapa);
    for (std::uint32_t n = paginas.Siguiente(); n != 0; n = paginas.Siguiente())
      if (n >= paginas_) return false;
    return true;
  } catch (const ErrorJet&) {
    return false;
  }
}

// The pages a table's map names: a floor for its row count, which the
// definition leaves stale when the file was not closed properly.
std::uint32_t ArchivoJet::Paginas(const TablaJet& t) const {
  std::uint32_t n = 0;
  try {
    MapaPaginas mapa(*this, t.mapa);
    while (mapa.Siguiente() != 0) ++n;
  } catch (const ErrorJet&) {
    // A damaged map is reported when the table is read.
  }
  return n;
}

Bytes ArchivoJet::Lee(std::uint32_t n, Pagina& pagina) const {
  LeeVarias(n, 1, pagina.data());
  return Bytes(pagina.data(), formato_.TamanoPagina());
}

std::uint32_t ArchivoJet::LeeVarias(std::uint32_t n, std::uint32_t k, std::uint8_t* destino) const {
  const std::size_t tamano = formato_.TamanoPagina();
  // Past the pages the file had when opened only `n` itself is tried, so a
  // file cut short since says so.
  k = n < paginas_ ? static_cast<std::uint32_t>(std::min<std::uint64_t>(k, paginas_ - n)) : 1;
  const auto desde = static_cast<std::int64_t>(n) * static_cast<std::int64_t>(tamano);
  const std::size_t total = k * tamano;
  std::size_t hecho = 0;
  while (hecho < total) {
    const long long r = sistema::LeeEn(fd_, destino + hecho, total - hecho, desde + static_cast<std::int64_t>(hecho));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) throw ErrorJet("no se pudo leer la página " + std::to_string(n) + ": " + std::strerror(errno));
    if (r == 0) break;
    hecho += static_cast<std::size_t>(r);
  }
  if (hecho < tamano) throw ErrorJet("falta la página " + std::to_string(n) + ": el archivo está truncado");
  return static_cast<std::uint32_t>(hecho / tamano);
}

Bytes Ventana::Lee(const ArchivoJet& archivo, std::uint32_t n) {
  const std::size_t tamano = archivo.Formato().TamanoPagina();
  if (n < primera_ || n - primera_ >= cuantas_) {
    const auto maximo = static_cast<std::uint32_t>(kBytes / tamano);
    largo_ = cuantas_ != 0 && n == primera_ + cuantas_ ? std::min(2 * largo_, maximo) : 1;
    datos_.resize(static_cast<std::size_t>(largo_) * tamano);
    cuantas_ = 0;  // until the read succeeds
    cuantas_ = archivo.LeeVarias(n, largo_, datos_.data());
    primera_ = n;
  }
  return Bytes(datos_.data() + static_cast<std::size_t>(n - primera_) * tamano, tamano);
}

MapaPaginas::MapaPaginas(const ArchivoJet& archivo, const std::vector<std::uint8_t>& mapa)
    : archivo_(archivo), mapa_(mapa),
      bitsHoja_(static_cast<std::uint32_t>((archivo.Formato().TamanoPagina() - 4) * 8)) {
  if (mapa_.empty() || mapa_[0] > 1) throw ErrorJet("el mapa de páginas de una tabla es de un tipo desconocido");
  if (mapa_[0] == 0 && mapa_.size() < 5) throw ErrorJet("el mapa de páginas de una tabla está incompleto");
}

// Whether `bit` is set; `fin` when the map has no such bit.
bool MapaPaginas::BitEn(std::uint32_t bit, bool& fin) {
  if (mapa_[0] == 0) {
    std::size_t byte = 5 + bit / 8;
    fin = byte >= mapa_.size();
    return !fin && (mapa_[byte] >> (bit % 8)) & 1;
  }
  std::uint32_t indice = bit / bitsHoja_;
  std::size_t en = 1 + 4 * static_cast<std::size_t>(indice);
  fin = en + 4 > mapa_.size();
  if (fin) return false;
  std::uint32_t hoja = Le32(mapa_, en);
  if (hoja == 0) return false;
  if (hoja != paginaMapa_) {
    hoja_ = archivo_.Lee(hoja, buffer_);
    if (hoja_[0] != kPaginaMapa)
      throw ErrorJet("la página " + std::to_string(hoja) + " no es una página de mapa (tipo " +
                     std::to_string(hoja_[0]) + ")");
    paginaMapa_ = hoja;
  }
  std::uint32_t b = bit % bitsHoja_;
  return (hoja_[4 + b / 8] >> (b % 8)) & 1;
}

std::uint32_t MapaPaginas::Siguiente() {
  std::uint32_t base = mapa_[0] == 0 ? Le32(mapa_, 1) : 0;
  for (bool fin = false;;) {
    std::uint32_t bit = bit_++;
    if (BitEn(bit, fin) && base + bit != 0) return base + bit;
    if (fin) {
      bit_ = bit;
      return 0;
    }
    // A whole empty byte, or a map page that is not there, is skipped at once.
    if (mapa_[0] == 1 && bit % bitsHoja_ == 0 && Le32(mapa_, 1 + 4 * static_cast<std::size_t>(bit / bitsHoja_)) == 0)
      bit_ = bit + bitsHoja_;
  }
}

Recorrido::Recorrido(const ArchivoJet& archivo, const TablaJet& tabla)
    : archivo_(archivo), tabla_(tabla), formato_(archivo.Formato()), mapa_(archivo, tabla.mapa) {}

// The map's next page that holds the table's rows; false after the last.
bool Recorrido::OtraPagina() {
  numero_ = mapa_.Siguiente();
  if (numero_ == 0) {
    filas_ = 0;
    return false;
  }
  pagina_ = ventana_.Lee(archivo_, numero_);
  // A page the map still names after the table let it go belongs to another now.
  filas_ = formato_.DuenoPaginaDatos(pagina_, numero_) == tabla_.definicion ? formato_.FilasEnPagina(pagina_) : 0;
  ranura_ = -1;
  return true;
}

// Where a moved row went.
Bytes Recorrido::Resuelve(EntradaFila e) {
  for (int saltos = 0; e.movida; ++saltos) {
    if (saltos == kMaxSaltos) throw ErrorJet("un registro movido no lleva a ningún sitio");
    Puntero p = PunteroDe(e.fila);
    Bytes otra = archivo_.Lee(p.pagina, bufOtra_);
    if (formato_.DuenoPaginaDatos(otra, p.pagina) != tabla_.definicion)
      throw ErrorJet("un registro movido apunta a una página de otra tabla");
    if (p.fila >= formato_.FilasEnPagina(otra)) throw ErrorJet("un registro movido apunta fuera de su página");
    e = formato_.Entrada(otra, p.fila, true);
  }
  return e.fila;
}

std::string MensajeDanado(const std::string& ruta, const std::string& que) {
  return "El archivo '" + ruta + "' está dañado: " + que + ".";
}

}  // namespace velorina::jet
