#include "ArchivoJet.h"

#include <fcntl.h>
#include <mdbtools.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "../../Errores.h"

namespace velorina::jet {

namespace {

struct CierraMdb {
  void operator()(MdbHandle* m) const { mdb_close(m); }
};
struct LiberaTabla {
  void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

[[noreturn]] void NoSeLee(const std::string& ruta, const std::string& por) {
  throw ErrorEjecucion(SQLITE_CORRUPT, "No se puede leer la base de datos de Access '" + ruta + "': " + por);
}

[[noreturn]] void Danado(const std::string& ruta, const std::string& por) {
  throw ErrorEjecucion(SQLITE_CORRUPT, MensajeDanado(ruta, por));
}

// libmdb tells what it finds wrong on stderr, in English, and dumps some
// damaged rows on stdout, and goes on: while it reads, both go to /dev/null,
// and what it could not read is told here in Spanish. Its reads run one at a
// time (under the lock below); a line another thread writes to either
// meanwhile is lost with them.
class Callada {
 public:
  Callada(int fd, std::FILE* flujo) : fd_(fd), flujo_(flujo) {
    std::fflush(flujo_);
    guardada_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    int nula = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (guardada_ >= 0 && nula >= 0) ::dup2(nula, fd_);
    if (nula >= 0) ::close(nula);
  }
  ~Callada() {
    std::fflush(flujo_);  // what libmdb left in the buffer goes to /dev/null too
    if (guardada_ < 0) return;
    ::dup2(guardada_, fd_);
    ::close(guardada_);
  }
  Callada(const Callada&) = delete;
  Callada& operator=(const Callada&) = delete;

 private:
  int fd_;
  std::FILE* flujo_;
  int guardada_ = -1;
};

ColumnaJet ColumnaDe(const MdbColumn& c) {
  ColumnaJet r;
  r.nombre = c.name;
  r.tipo = c.col_type;
  r.numero = c.col_num;
  r.fija = c.is_fixed != 0;
  r.desplazamiento = c.fixed_offset;
  r.variable = static_cast<int>(c.var_col_num);
  r.tamano = c.col_size;
  // libmdb's names for the two bytes are swapped: its col_prec holds the scale.
  r.escala = c.col_prec;
  return r;
}

TablaJet TablaDe(MdbCatalogEntry* e, MdbTableDef& t) {
  TablaJet r;
  r.nombre = e->object_name;
  r.definicion = static_cast<std::uint32_t>(e->table_pg);
  r.filas = t.num_rows;
  r.variables = t.num_var_cols > 0;
  r.mapa.assign(t.usage_map, t.usage_map + t.map_sz);
  int fijas = 0;
  for (guint i = 0; i < t.columns->len; ++i) {
    r.columnas.push_back(ColumnaDe(*static_cast<MdbColumn*>(g_ptr_array_index(t.columns, i))));
    if (r.columnas.back().fija) r.columnas.back().ordenFija = fijas++;
  }
  return r;
}

// The tables the catalog (MSysObjects) lists, read without their property
// blobs: libmdb's own catalog read parses those, and a damaged one can keep
// it busy for minutes; nothing here needs them. Empty when the catalog's
// columns cannot be bound.
std::vector<MdbCatalogEntry> Catalogo(MdbHandle* mdb, MdbTableDef& objetos) {
  std::vector<MdbCatalogEntry> tablas;
  if (!mdb_read_columns(&objetos)) return tablas;
  const std::size_t tamano = mdb->bind_size;
  std::vector<char> id(tamano), nombre(tamano), tipo(tamano), marcas(tamano);
  if (mdb_bind_column_by_name(&objetos, const_cast<char*>("Id"), id.data(), nullptr) == -1 ||
      mdb_bind_column_by_name(&objetos, const_cast<char*>("Name"), nombre.data(), nullptr) == -1 ||
      mdb_bind_column_by_name(&objetos, const_cast<char*>("Type"), tipo.data(), nullptr) == -1 ||
      mdb_bind_column_by_name(&objetos, const_cast<char*>("Flags"), marcas.data(), nullptr) == -1)
    return tablas;
  mdb_rewind_table(&objetos);
  while (mdb_fetch_row(&objetos)) {
    if ((std::atoi(tipo.data()) & 0x7F) != MDB_TABLE) continue;
    MdbCatalogEntry e{};
    e.mdb = mdb;
    std::snprintf(e.object_name, sizeof e.object_name, "%s", nombre.data());
    e.object_type = MDB_TABLE;
    e.table_pg = std::atol(id.data()) & 0x00FFFFFF;
    e.flags = static_cast<int>(std::atol(marcas.data()));
    tablas.push_back(e);
  }
  return tablas;
}

}  // namespace

ArchivoJet::ArchivoJet(std::string ruta, const Decodificador& formato)
    : ruta_(std::move(ruta)), formato_(formato) {
  fd_ = ::open(ruta_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) NoSeLee(ruta_, std::strerror(errno));
  try {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) NoSeLee(ruta_, std::strerror(errno));
    const auto tamano = static_cast<std::uint64_t>(st.st_size);
    if (tamano % formato_.TamanoPagina() != 0)
      Danado(ruta_, "su largo no es un número entero de páginas (está truncado)");
    paginas_ = tamano / formato_.TamanoPagina();
    LeeTablas();
  } catch (...) {
    ::close(fd_);
    throw;
  }
}

ArchivoJet::~ArchivoJet() { ::close(fd_); }

void ArchivoJet::LeeTablas() {
  // libmdb keeps process-wide state (its option flags, parsed in place from
  // the environment on first use): one file's catalog at a time, whatever
  // thread opens it.
  static std::mutex soloUno;
  std::lock_guard<std::mutex> g(soloUno);
  Callada sinErrores(STDERR_FILENO, stderr);
  Callada sinSalida(STDOUT_FILENO, stdout);
  std::unique_ptr<MdbHandle, CierraMdb> mdb(mdb_open(ruta_.c_str(), MDB_NOFLAGS));
  if (!mdb) Danado(ruta_, "su estructura no se reconoce");
  // The catalog's own rows on pages past the end: tables would be missing
  // without a word.
  MdbCatalogEntry sistema{};
  sistema.mdb = mdb.get();
  sistema.object_type = MDB_TABLE;
  sistema.table_pg = kPaginaCatalogo;
  std::unique_ptr<MdbTableDef, LiberaTabla> objetos(mdb_read_table(&sistema));
  if (!objetos || !EnElArchivo(objetos->usage_map, objetos->map_sz))
    Danado(ruta_, "su catálogo está incompleto (el archivo está truncado)");
  std::vector<MdbCatalogEntry> catalogo = Catalogo(mdb.get(), *objetos);
  if (catalogo.empty()) Danado(ruta_, "no se puede leer su catálogo");
  for (MdbCatalogEntry& entrada : catalogo) {
    MdbCatalogEntry* e = &entrada;
    if (!mdb_is_user_table(e)) continue;
    std::unique_ptr<MdbTableDef, LiberaTabla> t(mdb_read_table(e));
    if (!t || !mdb_read_columns(t.get()) || t->map_sz < 1) {
      danadas_.emplace_back(e->object_name,
                            MensajeDanado(ruta_, std::string("no se puede leer la definición de la tabla '") +
                                                     e->object_name + "'"));
      continue;
    }
    tablas_.push_back(TablaDe(e, *t));
    tablas_.back().filas = std::max(tablas_.back().filas, Paginas(tablas_.back()));
  }
}

// Whether every page a usage map names lies inside the file.
bool ArchivoJet::EnElArchivo(const unsigned char* mapa, std::size_t largo) const {
  try {
    const std::vector<std::uint8_t> bytes(mapa, mapa + largo);  // the map reads it in place
    MapaPaginas paginas(*this, bytes);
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
  auto desde = static_cast<off_t>(n) * static_cast<off_t>(tamano);
  const std::size_t total = k * tamano;
  std::size_t hecho = 0;
  while (hecho < total) {
    ssize_t r = ::pread(fd_, destino + hecho, total - hecho, desde + static_cast<off_t>(hecho));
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

std::string MensajeDanado(const std::string& ruta, const std::string& que) {
  return "El archivo '" + ruta + "' está dañado: " + que + ".";
}

}  // namespace velorina::jet
