#include "Escritor.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "../platform/Errores.h"
#include "../platform/Sistema.h"
#include "../platform/Texto.h"

namespace velorina {

namespace {

// Six letters or digits, different for every call of the process and
// unlikely to repeat across processes.
std::string Sufijo() {
  static std::atomic<unsigned long long> cuenta{0};
  const auto reloj = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  unsigned long long x = reloj ^ (static_cast<unsigned long long>(sistema::Proceso()) << 32) ^ (++cuenta * 0x9E3779B97F4A7C15ull);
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
  const std::string::size_type barra = ruta.find_last_of(SEPARADORES);
  const std::string carpeta = barra == std::string::npos ? std::string() : ruta.substr(0, barra + 1);
  const std::string nombre = barra == std::string::npos ? ruta : ruta.substr(barra + 1);
  return carpeta + "." + nombre + "." + std::string(sufijo) + ".parcial";
}

bool ArchivoSalida::Abre(const std::string& ruta) {
  IgnoraSenalTamano();
  Descarta();
  tocado_ = false;
  ruta_ = ruta;
  pendiente_.clear();
  pendiente_.reserve(kTamano + 256);
  escritos_ = 0;
  sistema::Info previo;
  const bool existe = sistema::Consulta(ruta, previo) == 0;
  if (existe && previo.carpeta) throw ErrorDeArchivo(EISDIR, ruta);
  if (existe && !previo.normal) {
    // A device or a pipe is written as it is: there is nothing to replace.
    fd_ = AbreArchivo(ruta, O_WRONLY | O_TRUNC);
    modo_ = Modo::Directo;
    tocado_ = true;
    return true;
  }
  // Through a symbolic link the file it names is replaced, not the link.
  destino_ = existe ? sistema::RutaReal(ruta) : ruta;
  int fd = -1, error = 0;
  for (int intento = 0; intento < 100 && fd < 0; ++intento) {
    temporal_ = NombreTemporal(destino_, Sufijo());
    fd = sistema::Abre(temporal_, O_WRONLY | O_CREAT | O_EXCL, 0666);
    error = fd < 0 ? errno : 0;
    if (fd < 0 && error != EEXIST) break;
  }
  if (fd >= 0) {
    fd_ = Descriptor(fd);
    modo_ = Modo::Aparte;
    // A replaced file keeps its permissions.
    if (existe) (void)sistema::CambiaModo(fd, previo.modo);
    return true;
  }
  temporal_.clear();
  if (!(existe && CarpetaNoDejaCrear(error))) throw ErrorDeArchivo(error, ruta);
  // The folder takes no new file: the target itself must take the lines,
  // and is opened now (without emptying it) so that a target that cannot be
  // written is said before anything is read.
  destinoFd_ = AbreArchivo(destino_, O_WRONLY);
  if (TemporalEnTmp()) {
    modo_ = Modo::Copia;
    return true;
  }
  return false;
}

bool ArchivoSalida::TemporalEnTmp() {
  std::string base = sistema::CarpetaTemporal();
  if (base.empty()) return false;
  const std::string::size_type barra = destino_.find_last_of(SEPARADORES);
  const std::string nombre = barra == std::string::npos ? destino_ : destino_.substr(barra + 1);
  if (base.back() != SEP) base += SEP;
  for (int intento = 0; intento < 100; ++intento) {
    temporal_ = NombreTemporal(base + nombre, Sufijo());
    // Read back for the copy; only ours to read, in a folder others share.
    const int fd = sistema::Abre(temporal_, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      fd_ = Descriptor(fd);
      return true;
    }
    if (errno != EEXIST) break;
  }
  temporal_.clear();
  return false;
}

void ArchivoSalida::AbreEnSitio() {
  if (!destinoFd_.Abierto()) throw ErrorClasico(ErrNombreArchivo, ruta_);
  tocado_ = true;
  if (sistema::Trunca(destinoFd_.fd(), 0) != 0) throw ErrorDeArchivo(errno, ruta_);
  fd_ = std::move(destinoFd_);
  modo_ = Modo::EnSitio;
}

void ArchivoSalida::AbreDescriptor(int fd, const std::string& nombre) {
  Descarta();
  ruta_ = nombre;
  ajeno_ = fd;
  modo_ = Modo::Directo;
  tocado_ = true;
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
  pendiente_.resize(antes + utf8.size() + 2);  // within what was reserved, for lines of a record's size
  char* fin = EscribeCp1252(utf8, pendiente_.data() + antes);
  *fin++ = '\r';
  *fin++ = '\n';
  pendiente_.resize(static_cast<std::size_t>(fin - pendiente_.data()));
}

void ArchivoSalida::Cierra() {
  if (modo_ == Modo::Copia) {
    Vacia();
    CopiaSobreDestino();
    fd_.CierraCallado();
    sistema::Borra(temporal_);
    temporal_.clear();
    modo_ = Modo::Ninguno;
    return;
  }
  if (Abierto()) {
    Vacia();
    if (ajeno_ >= 0) ajeno_ = -1;
    else fd_.Cierra(ruta_);
  }
  if (!temporal_.empty()) {
    if (sistema::Reemplaza(temporal_, destino_) != 0) throw ErrorDeArchivo(errno, ruta_);
    tocado_ = true;
    temporal_.clear();
  }
  modo_ = Modo::Ninguno;
}

void ArchivoSalida::CopiaSobreDestino() {
  sistema::Info info;
  if (sistema::ConsultaFd(fd_.fd(), info) != 0) throw ErrorDeArchivo(errno, ruta_);
  const auto largo = static_cast<std::size_t>(info.tamano);
  if (!destinoFd_.Abierto()) destinoFd_ = AbreArchivo(destino_, O_WRONLY);
  // The room the new content needs is claimed before the first byte is
  // copied: short of it, the old file stays as it was. Where the file
  // system cannot claim room ahead, the copy goes on without.
  if (largo > 0 && sistema::Reserva(destinoFd_.fd(), static_cast<std::int64_t>(largo)) != 0 &&
      (errno == ENOSPC || errno == sistema::kErrCuota || errno == EFBIG || errno == EIO))
    throw ErrorDeArchivo(errno, ruta_);
  tocado_ = true;
  std::string bloque(kTamano, '\0');
  for (std::size_t hecho = 0; hecho < largo;) {
    const long long n = sistema::LeeEn(fd_.fd(), bloque.data(), std::min(bloque.size(), largo - hecho),
                                       static_cast<std::int64_t>(hecho));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ErrorDeArchivo(errno, ruta_);
    if (n == 0) throw ErrorDeArchivo(EIO, ruta_);
    for (std::size_t parte = 0; parte < static_cast<std::size_t>(n);) {
      const long long m = sistema::EscribeEn(destinoFd_.fd(), bloque.data() + parte, static_cast<std::size_t>(n) - parte,
                                             static_cast<std::int64_t>(hecho + parte));
      if (m < 0 && errno == EINTR) continue;
      if (m < 0) throw ErrorDeArchivo(errno, ruta_);
      if (m == 0) throw ErrorDeArchivo(ENOSPC, ruta_);
      parte += static_cast<std::size_t>(m);
    }
    hecho += static_cast<std::size_t>(n);
  }
  if (sistema::Trunca(destinoFd_.fd(), static_cast<std::int64_t>(largo)) != 0) throw ErrorDeArchivo(errno, ruta_);
  destinoFd_.Cierra(ruta_);
}

void ArchivoSalida::Descarta() noexcept {
  if ((modo_ == Modo::EnSitio || modo_ == Modo::Directo) && Abierto()) {
    // In place or to a descriptor: what was accepted is written.
    try {
      Vacia();
    } catch (...) {
    }
  }
  fd_.CierraCallado();
  destinoFd_.CierraCallado();
  ajeno_ = -1;
  if (!temporal_.empty()) sistema::Borra(temporal_);
  temporal_.clear();
  pendiente_.clear();
  escritos_ = 0;
  modo_ = Modo::Ninguno;
}

}  // namespace velorina
