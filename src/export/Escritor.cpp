#include "Escritor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "../platform/Errores.h"
#include "../platform/Texto.h"

namespace velorina {

namespace {

// Six letters or digits, different for every call of the process and
// unlikely to repeat across processes.
std::string Sufijo() {
  static std::atomic<unsigned long long> cuenta{0};
  const auto reloj = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  unsigned long long x = reloj ^ (static_cast<unsigned long long>(::getpid()) << 32) ^ (++cuenta * 0x9E3779B97F4A7C15ull);
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  static constexpr char kLetras[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string s(6, '0');
  for (char& c : s) {
    c = kLetras[x % 62];
    x /= 62;
  }
  return s;
}

bool CarpetaNoDejaCrear(int errnum) { return errnum == EACCES || errnum == EPERM || errnum == EROFS; }

}  // namespace

std::string NombreTemporal(const std::string& ruta, std::string_view sufijo) {
  const std::string::size_type barra = ruta.find_last_of('/');
  const std::string carpeta = barra == std::string::npos ? std::string() : ruta.substr(0, barra + 1);
  const std::string nombre = barra == std::string::npos ? ruta : ruta.substr(barra + 1);
  return carpeta + "." + nombre + "." + std::string(sufijo) + ".parcial";
}

ArchivoSalida::~ArchivoSalida() { Descarta(); }

void ArchivoSalida::Abre(const std::string& ruta) {
  IgnoraSenalTamano();
  Descarta();
  ruta_ = ruta;
  struct stat previo;
  const bool existe = ::stat(ruta.c_str(), &previo) == 0;
  if (existe && S_ISDIR(previo.st_mode)) throw ErrorDeArchivo(EISDIR, ruta);
  if (existe && !S_ISREG(previo.st_mode)) {
    // A device or a pipe is written as it is: there is nothing to replace.
    fd_ = AbreArchivo(ruta, O_WRONLY | O_TRUNC);
    pendiente_.clear();
    escritos_ = 0;
    return;
  }
  // Through a symbolic link the file it names is replaced, not the link.
  destino_ = ruta;
  if (char* real = existe ? ::realpath(ruta.c_str(), nullptr) : nullptr) {
    destino_ = real;
    std::free(real);
  }
  int fd = -1, error = 0;
  for (int intento = 0; intento < 100 && fd < 0; ++intento) {
    temporal_ = NombreTemporal(destino_, Sufijo());
    do fd = ::open(temporal_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    error = fd < 0 ? errno : 0;
    if (fd < 0 && error != EEXIST) break;
  }
  if (fd >= 0) {
    fd_ = Descriptor(fd);
    // A replaced file keeps its permissions.
    if (existe) (void)::fchmod(fd, previo.st_mode & 07777);
  } else {
    temporal_.clear();
    if (!(existe && CarpetaNoDejaCrear(error))) throw ErrorDeArchivo(error, ruta);
    // The folder takes no new file: the target itself, emptied.
    fd_ = AbreArchivo(ruta, O_WRONLY | O_TRUNC);
  }
  pendiente_.clear();
  pendiente_.reserve(kTamano + 256);
  escritos_ = 0;
}

void ArchivoSalida::AbreDescriptor(int fd, const std::string& nombre) {
  Descarta();
  ruta_ = nombre;
  ajeno_ = fd;
  pendiente_.clear();
  pendiente_.reserve(kTamano + 256);
  escritos_ = 0;
}

void ArchivoSalida::Vacia() {
  EscribeTodo(Fd(), pendiente_, escritos_, ruta_);
  pendiente_.clear();
  escritos_ = 0;
}

void ArchivoSalida::EscribeLinea(std::string_view utf8) {
  if (!Abierto()) throw ErrorClasico(ErrNombreArchivo, ruta_);
  // Windows-1252 never takes more bytes than UTF-8.
  if (!pendiente_.empty() && pendiente_.size() + utf8.size() + 2 > kTamano) Vacia();
  const std::size_t antes = pendiente_.size();
  try {
    // Most lines are plain ASCII: the same bytes in both encodings.
    const std::size_t ascii = PrefijoAscii(utf8);
    pendiente_.append(utf8.data(), ascii);
    if (ascii < utf8.size()) AgregaCp1252(utf8.substr(ascii), pendiente_);
    pendiente_ += "\r\n";
  } catch (...) {
    pendiente_.resize(antes);
    throw;
  }
}

void ArchivoSalida::Cierra() {
  if (Abierto()) {
    Vacia();
    if (ajeno_ >= 0) ajeno_ = -1;
    else fd_.Cierra(ruta_);
  }
  if (!temporal_.empty()) {
    if (::rename(temporal_.c_str(), destino_.c_str()) != 0) throw ErrorDeArchivo(errno, ruta_);
    temporal_.clear();
  }
}

void ArchivoSalida::Descarta() noexcept {
  if (temporal_.empty() && Abierto()) {
    // In place or to a descriptor: what was accepted is written.
    try {
      Vacia();
    } catch (...) {
    }
  }
  fd_.CierraCallado();
  ajeno_ = -1;
  if (!temporal_.empty()) ::unlink(temporal_.c_str());
  temporal_.clear();
  pendiente_.clear();
  escritos_ = 0;
}

}  // namespace velorina
