#include "Escritor.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "../platform/Errores.h"
#include "../platform/Sistema.h"
#include "../platform/Texto.h"

namespace velorina {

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
  const int fd = CreaTemporal(destino_, O_WRONLY, 0666, temporal_);
  const int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    fd_ = Descriptor(fd);
    modo_ = Modo::Aparte;
    // A replaced file keeps its permissions.
    if (existe) (void)sistema::CambiaModo(fd, previo.modo);
    return true;
  }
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
  const std::string nombre = destino_.substr(CarpetaDe(destino_).size());
  if (base.back() != SEP) base += SEP;
  // Read back for the copy; only ours to read, in a folder others share.
  const int fd = CreaTemporal(base + nombre, O_RDWR, 0600, temporal_);
  if (fd < 0) return false;
  fd_ = Descriptor(fd);
  return true;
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
    if (ajeno_ >= 0) {
      ajeno_ = -1;
    } else {
      // The bytes reach the disk before the file takes the old one's place.
      if (modo_ == Modo::Aparte && sistema::SincronizaDatos(fd_.fd()) != 0) throw ErrorDeArchivo(errno, ruta_);
      fd_.Cierra(ruta_);
    }
  }
  if (!temporal_.empty()) {
    if (sistema::Reemplaza(temporal_, destino_) != 0) throw ErrorDeArchivo(errno, ruta_);
    tocado_ = true;
    temporal_.clear();
  }
  // And the rename reaches it too; a retry after a failure here only syncs.
  if (modo_ == Modo::Aparte && sistema::SincronizaCarpeta(CarpetaDe(destino_)) != 0) throw ErrorDeArchivo(errno, ruta_);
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
  // On the disk before the temporary copy goes.
  if (sistema::SincronizaDatos(destinoFd_.fd()) != 0) throw ErrorDeArchivo(errno, ruta_);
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
