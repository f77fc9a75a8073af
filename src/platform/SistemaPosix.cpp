// Linux and other POSIX systems.
#include "Sistema.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <linux/falloc.h>
#include <pwd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace velorina::sistema {

const int kErrCuota = EDQUOT;
const char* const kNulo = "/dev/null";
const char* const kAyudaIniUsuario = "~/.config/velorina/movi.ini";
const char* const kAyudaHistorial = "~/.local/share/velorina/historial.txt";
const char* const kAyudaInterrupciones = "Ctrl+C, SIGTERM o SIGHUP";
const char* const kAyudaEstadoInterrumpido = "interrumpido por una\nseñal, el de esa señal.";

// Every descriptor is opened close-on-exec, so programs started later do not inherit it. The call
// is repeated while a signal interrupts it.
int Abre(const std::string& ruta, int flags, unsigned modo) {
  int fd;
  do fd = ::open(ruta.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(modo));
  while (fd < 0 && errno == EINTR);
  return fd;
}

int Cierra(int fd) { return ::close(fd); }

// One read call with no retry: a short count, or -1 with EINTR, reaches the caller just as read
// gives it.
long long Lee(int fd, void* destino, std::size_t n) { return ::read(fd, destino, n); }

long long Escribe(int fd, const void* datos, std::size_t n) { return ::write(fd, datos, n); }

long long LeeEn(int fd, void* destino, std::size_t n, std::int64_t desde) {
  return ::pread(fd, destino, n, static_cast<off_t>(desde));
}

long long EscribeEn(int fd, const void* datos, std::size_t n, std::int64_t desde) {
  return ::pwrite(fd, datos, n, static_cast<off_t>(desde));
}

int Trunca(int fd, std::int64_t largo) { return ::ftruncate(fd, static_cast<off_t>(largo)); }

// Claims room from offset 0 to largo; FALLOC_FL_KEEP_SIZE keeps the size that stat reports as it
// was.
int Reserva(int fd, std::int64_t largo) {
  return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(largo));
}

namespace {

// Shared by both queries. modo keeps the setuid, setgid and sticky bits too, and propio compares
// the owner with the effective user.
void Llena(const struct stat& st, Info& info) {
  info.carpeta = S_ISDIR(st.st_mode);
  info.normal = S_ISREG(st.st_mode);
  info.modo = st.st_mode & 07777;
  info.tamano = static_cast<std::int64_t>(st.st_size);
  info.propio = st.st_uid == ::geteuid();
}

}  // namespace

// stat follows symbolic links. oculto checks the first character after the last slash: "a/.b" is
// hidden, "x" is checked from position 0, and a path ending in "/" is not hidden.
int Consulta(const std::string& ruta, Info& info) {
  struct stat st;
  if (::stat(ruta.c_str(), &st) != 0) return -1;
  Llena(st, info);
  const std::size_t barra = ruta.find_last_of('/');
  info.oculto = ruta.compare(barra == std::string::npos ? 0 : barra + 1, 1, ".") == 0;
  return 0;
}

int ConsultaFd(int fd, Info& info) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  Llena(st, info);
  return 0;
}

int CambiaModo(int fd, unsigned modo) { return ::fchmod(fd, static_cast<mode_t>(modo)); }

int Reemplaza(const std::string& origen, const std::string& destino) {
  return ::rename(origen.c_str(), destino.c_str());
}

int Borra(const std::string& ruta) { return ::unlink(ruta.c_str()); }

int CreaCarpeta(const std::string& ruta, unsigned modo) { return ::mkdir(ruta.c_str(), static_cast<mode_t>(modo)); }

// A folder under /usr is never written at run time (it belongs to the
// package manager), even by root, who may write anywhere: CarpetaInstalada.
bool CarpetaEscribible(const std::string& carpeta) {
  return !CarpetaInstalada(carpeta) && ::access(carpeta.c_str(), W_OK) == 0;
}

// realpath allocates the result, which is freed here. When it fails, for a missing file for
// instance, ruta comes back unchanged.
std::string RutaReal(const std::string& ruta) {
  std::string r = ruta;
  if (char* real = ::realpath(ruta.c_str(), nullptr)) {
    r = real;
    std::free(real);
  }
  return r;
}

std::vector<std::string> Nombres(const std::string& carpeta) {
  std::vector<std::string> nombres;
  DIR* d = ::opendir(carpeta.c_str());
  if (!d) return nombres;
  while (const dirent* e = ::readdir(d)) nombres.emplace_back(e->d_name);
  ::closedir(d);
  return nombres;
}

std::string CarpetaTemporal() {
  std::error_code ec;
  std::string base = std::filesystem::temp_directory_path(ec).string();
  return ec ? std::string() : base;
}

unsigned long Proceso() { return static_cast<unsigned long>(::getpid()); }

// The value is copied out of the environment. A variable set to "" gives "", not nullopt.
std::optional<std::string> Entorno(const char* nombre) {
  const char* v = std::getenv(nombre);
  if (!v) return std::nullopt;
  return std::string(v);
}

// An empty HOME counts as unset; the password entry of the effective user comes next.
std::string CarpetaPersonal() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return {};
}

std::string CarpetaAjustes() {
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return xdg;
  const std::string home = CarpetaPersonal();
  return home.empty() ? std::string() : home + "/.config";
}

// Same rule as CarpetaAjustes: a relative XDG_DATA_HOME such as "datos" is ignored and
// ~/.local/share is used.
std::string CarpetaDatos() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return xdg;
  const std::string home = CarpetaPersonal();
  return home.empty() ? std::string() : home + "/.local/share";
}

// The bytes of argv pass unchanged; an argc of 0 or 1 gives no arguments.
std::vector<std::string> Argumentos(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

// /proc/self/exe names the running file itself. Without it, argv0 is made absolute against the
// current folder; if that fails too, the path and the result are empty.
std::string DirectorioPrograma(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  return exe.parent_path().string();
}

std::tm HoraLocal(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// The code page is named "CP" plus its number, so 1252 gives "CP1252"; a name iconv lacks gives
// nullopt. Each byte is converted on its own, and a byte that does not convert keeps "".
std::optional<std::vector<std::string>> TablaCodigo(int codigo) {
  iconv_t cd = iconv_open("UTF-8", ("CP" + std::to_string(codigo)).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::vector<std::string> tabla(256);
  for (std::size_t b = 0; b < 256; ++b) {
    char entrada = static_cast<char>(b), salida[8];
    char* in = &entrada;
    char* out = salida;
    std::size_t quedan = 1, libres = sizeof salida;
    // Resets the conversion state, so a failed byte leaves nothing behind for the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &quedan, &out, &libres) != static_cast<std::size_t>(-1) && quedan == 0)
      tabla[b].assign(salida, out);
  }
  iconv_close(cd);
  return tabla;
}

bool EsConsola(int fd) { return ::isatty(fd) != 0; }

void PreparaConsola() {}

struct SinEco::Estado {
  int fd;
  termios antes{};
};

// estado_ is set only once echo is really off. On a descriptor that is not a terminal, tcgetattr
// fails and the destructor restores nothing. TCSAFLUSH also drops input typed but not yet read.
SinEco::SinEco(int fd) {
  auto e = std::make_unique<Estado>();
  e->fd = fd;
  if (::tcgetattr(fd, &e->antes) != 0) return;
  termios t = e->antes;
  t.c_lflag &= static_cast<tcflag_t>(~ECHO);
  if (::tcsetattr(fd, TCSAFLUSH, &t) == 0) estado_ = std::move(e);
}

SinEco::~SinEco() {
  if (estado_) ::tcsetattr(estado_->fd, TCSAFLUSH, &estado_->antes);
}

void AtiendeInterrupciones(void (*manejador)(int)) {
  struct sigaction sa {};
  sa.sa_handler = manejador;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;  // reads and writes go on; the program looks at its flag
  // sa_mask is empty, so no other signal is blocked while the handler runs.
  for (int s : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(s, &sa, nullptr);
}

// The same signal again, now with its default action, so that whoever
// started the program sees how it ended.
void TerminaPorInterrupcion(int numero) {
  std::signal(numero, SIG_DFL);
  std::raise(numero);
  // Reached only if the raised signal does not end the process. 128 plus the number is the shell's
  // status for a signal, 130 for SIGINT.
  std::_Exit(128 + numero);
}

void IgnoraSenalTamano() {
  // Done once however many calls: with SIGXFSZ ignored, a write past the limit fails with EFBIG.
  static const bool hecho = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)hecho;
}

// --- Names and folders as each system treats them -------------------------

// Every name is an ordinary one here.
std::string NombreDispositivo(const std::string&) { return {}; }

// Only folders inside /usr count: "/usr/share/velorina" is installed, while "/usr" itself and
// "/usrlocal" are not.
bool CarpetaInstalada(const std::string& carpeta) { return carpeta.starts_with("/usr/"); }

int BorraCarpeta(const std::string& ruta) { return ::rmdir(ruta.c_str()); }

bool ConsolaConEscapes(int fd) { return EsConsola(fd); }

int SincronizaDatos(int fd) {
  int r;
  do r = ::fdatasync(fd);
  while (r != 0 && errno == EINTR);
  return r;
}

int SincronizaCarpeta(const std::string& carpeta) {
  // An empty carpeta stands for the current folder.
  const int fd = Abre(carpeta.empty() ? std::string(".") : carpeta, O_RDONLY | O_DIRECTORY);
  // A folder we may write into but not list cannot be opened to sync.
  if (fd < 0) return errno == EACCES ? 0 : -1;
  int r;
  do r = ::fsync(fd);
  while (r != 0 && errno == EINTR);
  // Saved before close, which may change errno, and restored below for the caller.
  const int error = errno;
  ::close(fd);
  // Some file systems have nothing to sync for a folder and say so.
  if (r != 0 && (error == EINVAL || error == EROFS || error == EBADF)) return 0;
  errno = error;
  return r;
}

// propio is true when the effective user owns the file, so a new file from this process would have
// the same owner.
bool ReemplazoConservaDueno(const Info& info) { return info.propio; }

}  // namespace velorina::sistema
