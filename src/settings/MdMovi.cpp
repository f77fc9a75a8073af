#include "MdMovi.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>

#include "../platform/Archivo.h"
#include "../platform/Errores.h"
#include "../platform/Sistema.h"
#include "../platform/Temporal.h"
#include "../platform/Texto.h"

namespace velorina {

namespace {

// The keys of movi.ini, in the order they are compared and written.
struct Clave {
  std::string_view texto;
  std::string MdMovi::*valor;
};
constexpr Clave kClaves[] = {
    {"{TYPE}=", &MdMovi::CnnTipo},
    {"{SERVER}=", &MdMovi::CnnServidor},
    {"{DBNAME}=", &MdMovi::CnnBase},
    {"{USERNAME}=", &MdMovi::CnnUsuario},
    {"{PASSWORD}=", &MdMovi::CnnClave},
};

// Lines of a file of bytes. CR LF, CR and a lone LF each end a line (a file
// saved by a Linux editor must not read as one long line); the last line
// needs no terminator. A read that fails leaves the reader where it was, so
// a retry goes on with the same line.
class LectorLineas {
 public:
  // `ruta` names the file in a read error.
  LectorLineas(int fd, const std::string& ruta) : fd_(fd), ruta_(ruta) {}

  bool Fin() {
    Asoma();
    return ini_ == fin_;
  }

  std::string Linea() {
    for (;;) {
      Asoma();
      if (ini_ == fin_) return std::exchange(parcial_, std::string());
      const char* p = ini_ + buf_;
      const char* e = fin_ + buf_;
      const char* fin = p;
      while (fin < e && *fin != '\r' && *fin != '\n') ++fin;
      parcial_.append(p, static_cast<std::size_t>(fin - p));
      ini_ = static_cast<std::size_t>(fin - buf_);
      if (fin < e) {
        saltaLF_ = *fin == '\r';
        ++ini_;
        return std::exchange(parcial_, std::string());
      }
    }
  }

 private:
  // Leaves at least one byte ready unless the file is at its end, and
  // drops the LF of a CR LF pair.
  void Asoma() {
    for (;;) {
      if (ini_ == fin_) {
        if (eof_) return;
        std::size_t n = LeeAlgo(fd_, buf_, sizeof buf_, ruta_);
        ini_ = 0;
        fin_ = n;
        if (n == 0) eof_ = true;
        continue;
      }
      if (saltaLF_) {
        saltaLF_ = false;
        if (buf_[ini_] == '\n') {
          ++ini_;
          continue;
        }
      }
      return;
    }
  }

  int fd_;
  const std::string& ruta_;
  char buf_[4096];
  std::size_t ini_ = 0, fin_ = 0;
  bool eof_ = false;
  bool saltaLF_ = false;
  std::string parcial_;
};

// The first key that starts the line sets its value; other lines are skipped.
void AplicaLinea(std::string_view linea, bool utf8, MdMovi& m) {
  for (const Clave& c : kClaves) {
    if (linea.substr(0, c.texto.size()) == c.texto) {
      const std::string_view valor = linea.substr(c.texto.size());
      m.*c.valor = utf8 ? std::string(valor) : DeCp1252(valor);
      return;
    }
  }
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Valid UTF-8 with at least one character beyond ASCII: a file that a
// Windows-1252 editor saved almost never is ("Año" is 41 F1 6F there).
bool EsUtf8(const std::vector<std::string>& lineas) {
  bool alto = false;
  for (const std::string& l : lineas) {
    for (std::size_t i = PrefijoAscii(l); i < l.size();) {
      char32_t cp;
      const std::size_t n = LeeCodigoUtf8(l, i, cp);
      if (static_cast<unsigned char>(l[i]) >= 0x80) {
        if (n == 1) return false;  // a stray byte
        alto = true;
      }
      i += n;
    }
  }
  return alto;
}

bool EsArchivo(const std::string& ruta) {
  sistema::Info info;
  return sistema::Consulta(ruta, info) == 0 && info.normal;
}

// The folders of the user's settings file, made owner-only where missing.
void CreaCarpetas(const std::string& ruta) {
  for (std::size_t p = ruta.find(SEP, 1); p != std::string::npos; p = ruta.find(SEP, p + 1)) {
    const std::string carpeta = ruta.substr(0, p);
    sistema::Info info;
    if (sistema::Consulta(carpeta, info) == 0 && info.carpeta) continue;
    if (sistema::CreaCarpeta(carpeta, 0700) != 0 && errno != EEXIST) throw ErrorDeArchivo(errno, carpeta);
  }
}

// movi.ini holds the password in clear: a new file is created owner-only
// and one of ours is made so, also when it had wider permissions. A file
// that another user owns and lets us write keeps its mode: only its owner
// may change that. Emptied only once the mode is settled.
Descriptor AbreIniPrivado(const std::string& ruta) {
  Descriptor fd = AbreArchivo(ruta, O_WRONLY | O_CREAT, 0600);
  sistema::Info info;
  if (sistema::ConsultaFd(fd.fd(), info) != 0) throw ErrorDeArchivo(errno, ruta);
  if (info.propio && sistema::CambiaModo(fd.fd(), 0600) != 0) throw ErrorDeArchivo(errno, ruta);
  if (sistema::Trunca(fd.fd(), 0) != 0) throw ErrorDeArchivo(errno, ruta);
  return fd;
}

// movi.ini being written: whole into a temporary file beside it (through a
// link, beside the file it names), which takes its place once synced, so
// that a failure, Abort, a crash or a power cut before the end leave the
// old file as it was. In place, emptied and written, only as the last
// resort: where the folder refuses a new file, and for a file another user
// owns (a new one would be ours, and would take it from its owner).
class IniNuevo {
 public:
  explicit IniNuevo(const std::string& ruta) : ruta_(ruta) {}
  ~IniNuevo() {
    fd_.CierraCallado();
    if (!temporal_.empty()) sistema::Borra(temporal_);
  }
  IniNuevo(const IniNuevo&) = delete;
  IniNuevo& operator=(const IniNuevo&) = delete;

  void Abre() {
    sistema::Info previo;
    const bool existe = sistema::Consulta(ruta_, previo) == 0;
    if (existe && previo.carpeta) throw ErrorDeArchivo(EISDIR, ruta_);
    if (existe && (!previo.normal || !sistema::ReemplazoConservaDueno(previo))) {
      fd_ = AbreIniPrivado(ruta_);
      return;
    }
    destino_ = existe ? sistema::RutaReal(ruta_) : ruta_;
    const int fd = CreaTemporal(destino_, O_WRONLY, 0600, temporal_);
    if (fd < 0) {
      const int error = errno;
      if (!(existe && CarpetaNoDejaCrear(error))) throw ErrorDeArchivo(error, ruta_);
      fd_ = AbreIniPrivado(ruta_);
      return;
    }
    fd_ = Descriptor(fd);
    // Owner-only whatever the umask.
    if (sistema::CambiaModo(fd, 0600) != 0) throw ErrorDeArchivo(errno, ruta_);
  }
  bool Abierto() const { return fd_.Abierto(); }
  bool EnSitio() const { return temporal_.empty(); }
  // Errors name the settings file, never the temporary one.
  void Escribe(std::string_view bytes, std::size_t& hecho) { EscribeTodo(fd_.fd(), bytes, hecho, ruta_); }
  // The bytes on the disk, then closed; a retry goes on where it stopped.
  void Cierra() {
    if (!fd_.Abierto()) return;
    if (!EnSitio() && sistema::SincronizaDatos(fd_.fd()) != 0) throw ErrorDeArchivo(errno, ruta_);
    fd_.Cierra(ruta_);
  }
  // The complete file in the old one's place.
  void Reemplaza() {
    if (EnSitio()) return;
    if (sistema::Reemplaza(temporal_, destino_) != 0) throw ErrorDeArchivo(errno, ruta_);
    temporal_.clear();
  }
  // And the rename on the disk too.
  void SincronizaCarpeta() {
    if (!destino_.empty() && sistema::SincronizaCarpeta(CarpetaDe(destino_)) != 0) throw ErrorDeArchivo(errno, ruta_);
  }

 private:
  const std::string& ruta_;
  std::string destino_;   // the file replaced (a link's target); empty in place
  std::string temporal_;  // until it takes the file's place
  Descriptor fd_;
};

}  // namespace

std::string RutaAplicacion(const std::string& directorio) {
  if (directorio.empty()) return std::string(".") + SEP;
  if (directorio.back() == SEP) return directorio;
  return directorio + SEP;
}

std::string RutaIni(const MdMovi& m) { return m.RutaConfig.empty() ? m.RutaApp + "movi.ini" : m.RutaConfig; }

std::string RutaIniUsuario() {
  std::string base = sistema::CarpetaAjustes();
  if (base.empty()) return {};
  if (base.back() != SEP) base += SEP;
  return base + "velorina" + SEP + "movi.ini";
}

std::string CarpetaSalida(const MdMovi& m) {
  if (sistema::CarpetaEscribible(m.RutaApp)) return m.RutaApp;
  const std::string home = sistema::CarpetaPersonal();
  return home.empty() ? m.RutaApp : RutaAplicacion(home);
}

void UbicaIni(MdMovi& m) {
  const std::string junto = m.RutaApp + "movi.ini";
  const std::string usuario = RutaIniUsuario();
  // An installed program's folder holds no settings, not even a file left
  // there by hand or by an older version (Program Files is readable by all).
  if ((EsArchivo(junto) && !sistema::CarpetaInstalada(m.RutaApp)) || usuario.empty()) m.RutaConfig = junto;
  else if (EsArchivo(usuario)) m.RutaConfig = usuario;
  else m.RutaConfig = sistema::CarpetaEscribible(m.RutaApp) ? junto : usuario;
}

bool LeeConexion(MdMovi& m, Interlocutor& interlocutor) { return LeeConexionDe(RutaIni(m), m, interlocutor); }

bool LeeConexionDe(const std::string& ruta, MdMovi& m, Interlocutor& interlocutor) {
  Guardia g(interlocutor);
  Descriptor fd;
  try {
    g.Paso([&] { fd = AbreArchivo(ruta, O_RDONLY); });
    // Without the file there is nothing to read: asking again for every
    // line of a file that is not open would never end.
    if (!fd.Abierto()) return true;
    // The encoding is known only once the whole file is read.
    LectorLineas lector(fd.fd(), ruta);
    std::vector<std::string> lineas;
    for (;;) {
      bool hay = false;
      // An ignored read error ends the reading for the same reason.
      if (!g.Paso([&] { hay = !lector.Fin(); }) || !hay) break;
      std::string linea;
      if (!g.Paso([&] { linea = lector.Linea(); })) break;
      lineas.push_back(std::move(linea));
    }
    const bool utf8 = EsUtf8(lineas);
    if (utf8 && !lineas.empty() && lineas[0].starts_with(kBom)) lineas[0].erase(0, kBom.size());
    for (const std::string& linea : lineas) AplicaLinea(linea, utf8, m);
    m.CnnCargada = true;
    g.Paso([&] { fd.Cierra(ruta); });
  } catch (const Abortado&) {
    return false;  // the descriptor closes itself
  }
  return true;
}

bool GrabaConexion(MdMovi& m, TipoConexion tipo, const std::string& servidor, const std::string& base,
                   const std::string& usuario, const std::string& clave, Interlocutor& interlocutor) {
  return GrabaConexionEn(RutaIni(m), m, tipo, servidor, base, usuario, clave, interlocutor);
}

bool GrabaConexionEn(const std::string& ruta, MdMovi& m, TipoConexion tipo, const std::string& servidor,
                     const std::string& base, const std::string& usuario, const std::string& clave,
                     Interlocutor& interlocutor) {
  const std::string tipoTexto = tipo == TipoConexion::SQL ? "SQL" : "JET";
  const std::string* valores[] = {&tipoTexto, &servidor, &base, &usuario, &clave};
  Guardia g(interlocutor);
  IniNuevo ini(ruta);
  try {
    if (ruta == RutaIniUsuario()) g.Paso([&] { CreaCarpetas(ruta); });
    // A step answered Ignore leaves the old file as it was: a file with a
    // line missing never takes its place. Written in place, the other lines
    // still go, as nothing of the old file is left to keep.
    bool entero = g.Paso([&] { ini.Abre(); }) && ini.Abierto();
    for (std::size_t k = 0; k < std::size(kClaves) && (entero || (ini.Abierto() && ini.EnSitio())); ++k) {
      std::string bytes(kClaves[k].texto);
      AgregaCp1252(*valores[k], bytes);
      bytes += "\r\n";
      std::size_t hecho = 0;
      entero = g.Paso([&] { ini.Escribe(bytes, hecho); }) && entero;
    }
    if (ini.Abierto() && (entero || ini.EnSitio())) entero = g.Paso([&] { ini.Cierra(); }) && entero;
    if (entero && g.Paso([&] { ini.Reemplaza(); })) g.Paso([&] { ini.SincronizaCarpeta(); });
  } catch (const Abortado&) {
    return false;  // the values in memory stay those from before
  }
  m.CnnTipo = tipoTexto;
  m.CnnServidor = servidor;
  m.CnnBase = base;
  m.CnnUsuario = usuario;
  m.CnnClave = clave;
  m.CnnCargada = true;
  return true;
}

bool EsJet(const MdMovi& m) { return Trim(UCase(m.CnnTipo)) == "JET"; }

std::string ArmaConexion(const MdMovi& m, const std::string& base) {
  if (Trim(UCase(m.CnnTipo)) == "SQL")
    return "Provider=SQLOLEDB;Data Source=" + m.CnnServidor + ";Initial Catalog=" + base + ";User ID=" +
           m.CnnUsuario + ";Password=" + m.CnnClave;
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + m.CnnServidor + base +
         ";Persist Security Info=False;Jet OLEDB:Database Password=" + m.CnnClave;
}

RutaSeparada SeparaRuta(const std::string& ruta) {
  RutaSeparada r{std::string(), ruta};
  if (EsBlanco(ruta)) return r;
  std::string::size_type p = ruta.rfind(SEP);
  if (p == std::string::npos) return r;
  r.RutaDir = ruta.substr(0, p + 1);
  r.RutaNombre = ruta.substr(p + 1);
  return r;
}

}  // namespace velorina
