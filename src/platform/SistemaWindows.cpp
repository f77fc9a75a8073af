// Windows (MinGW-w64): wide-character calls for every name, C run-time
// descriptors opened binary and not inherited, Win32 for what the run-time
// does not do as POSIX does (replacing a file, positioned reads and writes,
// the console, Ctrl+C and the console closing).
#include "Sistema.h"
#include "SistemaWindows.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string_view>
#include <system_error>

namespace velorina::sistema {

const int kErrCuota = -1;
const char* const kNulo = "NUL";
const char* const kAyudaIniUsuario = "%APPDATA%\\velorina\\movi.ini";
const char* const kAyudaHistorial = "%LOCALAPPDATA%\\velorina\\historial.txt";
const char* const kAyudaInterrupciones = "Ctrl+C o cerrar la consola";
const char* const kAyudaEstadoInterrumpido = "interrumpido con\nCtrl+C o al cerrar la consola, 0xC000013A.";

std::wstring Ancho(const std::string& s) {
  if (s.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string Utf8(const wchar_t* w, std::size_t largo) {
  if (largo == 0) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(largo), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(largo), s.data(), n, nullptr, nullptr);
  return s;
}

static std::string Utf8(const std::wstring& w) { return Utf8(w.data(), w.size()); }

namespace {

// The errno a Win32 error stands for, as the program's file errors read it.
int ErrnoDe(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE: return EIO;
    default: return EINVAL;
  }
}

int FallaWin32() {
  errno = ErrnoDe(::GetLastError());
  return -1;
}

HANDLE Manija(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

DWORD Tramo(std::size_t n) { return static_cast<DWORD>(n > 0x40000000u ? 0x40000000u : n); }

OVERLAPPED En(std::int64_t desde) {
  OVERLAPPED ov{};
  ov.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(desde));
  ov.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(desde) >> 32);
  return ov;
}

}  // namespace

int Abre(const std::string& ruta, int flags, unsigned modo) {
  // A new file without write permission for its owner is made read-only.
  const int permisos = (modo & 0200) || !(flags & O_CREAT) ? (_S_IREAD | _S_IWRITE) : _S_IREAD;
  return ::_wopen(Ancho(ruta).c_str(), flags | O_BINARY | O_NOINHERIT, permisos);
}

int Cierra(int fd) { return ::_close(fd); }

long long Lee(int fd, void* destino, std::size_t n) {
  return ::_read(fd, destino, static_cast<unsigned>(n > INT_MAX ? INT_MAX : n));
}

long long Escribe(int fd, const void* datos, std::size_t n) {
  return ::_write(fd, datos, static_cast<unsigned>(n > INT_MAX ? INT_MAX : n));
}

long long LeeEn(int fd, void* destino, std::size_t n, std::int64_t desde) {
  OVERLAPPED ov = En(desde);
  DWORD hecho = 0;
  if (::ReadFile(Manija(fd), destino, Tramo(n), &hecho, &ov)) return hecho;
  if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
  return FallaWin32();
}

long long EscribeEn(int fd, const void* datos, std::size_t n, std::int64_t desde) {
  OVERLAPPED ov = En(desde);
  DWORD hecho = 0;
  if (::WriteFile(Manija(fd), datos, Tramo(n), &hecho, &ov)) return hecho;
  return FallaWin32();
}

int Trunca(int fd, std::int64_t largo) {
  FILE_END_OF_FILE_INFO fin{};
  fin.EndOfFile.QuadPart = largo;
  if (::SetFileInformationByHandle(Manija(fd), FileEndOfFileInfo, &fin, sizeof fin)) return 0;
  return FallaWin32();
}

int Reserva(int fd, std::int64_t largo) {
  FILE_ALLOCATION_INFO reserva{};
  reserva.AllocationSize.QuadPart = largo;
  if (::SetFileInformationByHandle(Manija(fd), FileAllocationInfo, &reserva, sizeof reserva)) return 0;
  return FallaWin32();
}

int Consulta(const std::string& ruta, Info& info) {
  const std::wstring w = Ancho(ruta);
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (::GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &a)) {
    info.carpeta = (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.normal = !info.carpeta && (a.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
    info.modo = (a.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    info.tamano = static_cast<std::int64_t>((static_cast<std::uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow);
    info.propio = false;
    info.oculto = (a.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    return 0;
  }
  const DWORD error = ::GetLastError();
  // A device (NUL, CON, COM1) has no attributes but opens.
  HANDLE h = ::CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ErrnoDe(error);
    return -1;
  }
  const DWORD tipo = ::GetFileType(h);
  ::CloseHandle(h);
  info = Info{};
  info.normal = tipo == FILE_TYPE_DISK;
  info.modo = 0666;
  return 0;
}

int ConsultaFd(int fd, Info& info) {
  HANDLE h = Manija(fd);
  if (h == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  info = Info{};
  info.modo = 0666;
  info.normal = ::GetFileType(h) == FILE_TYPE_DISK;
  LARGE_INTEGER largo{};
  if (info.normal && !::GetFileSizeEx(h, &largo)) return FallaWin32();
  info.tamano = largo.QuadPart;
  return 0;
}

int CambiaModo(int, unsigned) { return 0; }

// Windows refuses to replace a read-only file, and the new one would not
// carry the mark: it is lifted for the move and set again on the new file.
int Reemplaza(const std::string& origen, const std::string& destino) {
  const std::wstring d = Ancho(destino);
  const DWORD antes = ::GetFileAttributesW(d.c_str());
  const bool soloLectura = antes != INVALID_FILE_ATTRIBUTES && (antes & FILE_ATTRIBUTE_READONLY) &&
                           !(antes & FILE_ATTRIBUTE_DIRECTORY);
  if (soloLectura) ::SetFileAttributesW(d.c_str(), antes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  if (::MoveFileExW(Ancho(origen).c_str(), d.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    if (soloLectura) {
      const DWORD nuevo = ::GetFileAttributesW(d.c_str());
      if (nuevo != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(d.c_str(), nuevo | FILE_ATTRIBUTE_READONLY);
    }
    return 0;
  }
  const int r = FallaWin32();
  if (soloLectura) ::SetFileAttributesW(d.c_str(), antes);
  return r;
}

int Borra(const std::string& ruta) { return ::_wunlink(Ancho(ruta).c_str()); }

int CreaCarpeta(const std::string& ruta, unsigned) { return ::_wmkdir(Ancho(ruta).c_str()); }

// An installed program's folder takes no file of ours even when it could
// (elevated, or under Wine). Elsewhere a folder's read-only flag says nothing
// (Program Files has none, yet takes no file from a user): a file is made
// there and dropped.
bool CarpetaEscribible(const std::string& carpeta) {
  if (CarpetaInstalada(carpeta)) return false;
  std::wstring w = Ancho(carpeta);
  if (w.empty()) w = L".";
  if (w.back() != L'\\' && w.back() != L'/') w += L'\\';
  w += L".velorina-" + std::to_wstring(::GetCurrentProcessId()) + L".prueba";
  HANDLE h = ::CreateFileW(w.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  return true;
}

std::string RutaReal(const std::string& ruta) { return ruta; }

std::vector<std::string> Nombres(const std::string& carpeta) {
  std::vector<std::string> nombres;
  std::wstring patron = Ancho(carpeta);
  if (!patron.empty() && patron.back() != L'\\' && patron.back() != L'/') patron += L'\\';
  patron += L'*';
  WIN32_FIND_DATAW d;
  HANDLE h = ::FindFirstFileW(patron.c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return nombres;
  do nombres.push_back(Utf8(d.cFileName, std::wcslen(d.cFileName)));
  while (::FindNextFileW(h, &d));
  ::FindClose(h);
  return nombres;
}

std::string CarpetaTemporal() {
  wchar_t w[MAX_PATH + 2];
  const DWORD n = ::GetTempPathW(MAX_PATH + 2, w);
  return n == 0 || n > MAX_PATH + 1 ? std::string() : Utf8(w, n);
}

unsigned long Proceso() { return ::GetCurrentProcessId(); }

std::optional<std::string> Entorno(const char* nombre) {
  const wchar_t* v = ::_wgetenv(Ancho(nombre).c_str());
  if (!v) return std::nullopt;
  return Utf8(v, std::wcslen(v));
}

std::string CarpetaPersonal() {
  if (auto perfil = Entorno("USERPROFILE"); perfil && !perfil->empty()) return *perfil;
  auto unidad = Entorno("HOMEDRIVE"), ruta = Entorno("HOMEPATH");
  return unidad && ruta ? *unidad + *ruta : std::string();
}

std::string CarpetaAjustes() { return Entorno("APPDATA").value_or(""); }

std::string CarpetaDatos() { return Entorno("LOCALAPPDATA").value_or(""); }

std::vector<std::string> Argumentos(int, char**) {
  std::vector<std::string> args;
  int n = 0;
  wchar_t** w = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (!w) return args;
  for (int i = 1; i < n; ++i) args.push_back(Utf8(w[i], std::wcslen(w[i])));
  ::LocalFree(w);
  return args;
}

std::string DirectorioPrograma(const char*) {
  std::wstring w(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, w.data(), static_cast<DWORD>(w.size()));
    if (n == 0) return {};
    if (n < w.size()) {
      w.resize(n);
      break;
    }
    w.resize(2 * w.size());
  }
  const std::wstring::size_type barra = w.find_last_of(L"\\/");
  return barra == std::wstring::npos ? std::string() : Utf8(w.substr(0, barra));
}

std::tm HoraLocal(std::time_t t) {
  std::tm tm{};
  ::localtime_s(&tm, &t);
  return tm;
}

std::optional<std::vector<std::string>> TablaCodigo(int codigo) {
  if (!::IsValidCodePage(static_cast<UINT>(codigo))) return std::nullopt;
  std::vector<std::string> tabla(256);
  for (std::size_t b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    wchar_t w[4];
    const int n = ::MultiByteToWideChar(static_cast<UINT>(codigo), MB_ERR_INVALID_CHARS, &byte, 1, w, 4);
    if (n > 0) tabla[b] = Utf8(w, static_cast<std::size_t>(n));
  }
  return tabla;
}

bool EsConsola(int fd) {
  DWORD modo;
  return ::GetConsoleMode(Manija(fd), &modo) != 0;
}

namespace {

// UTF-8 in, UTF-16 to the console: what cmd.exe shows right whatever its
// code page. A character split across two writes waits for its end.
class SalidaConsola : public std::streambuf {
 public:
  explicit SalidaConsola(HANDLE h) : h_(h) {}

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) {
      pendiente_ += static_cast<char>(c);
      if (c == '\n' || pendiente_.size() >= 4096) Vacia();
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pendiente_.append(s, static_cast<std::size_t>(n));
    if (pendiente_.size() >= 4096 || pendiente_.find('\n') != std::string::npos) Vacia();
    return n;
  }
  int sync() override {
    Vacia();
    return 0;
  }

 private:
  void Vacia() {
    // Up to the last whole character.
    std::size_t fin = pendiente_.size();
    for (std::size_t atras = 0; atras < 4 && atras < pendiente_.size(); ++atras) {
      const auto b = static_cast<unsigned char>(pendiente_[pendiente_.size() - 1 - atras]);
      if ((b & 0xC0) == 0x80) continue;
      if (b >= 0xC0) {
        const std::size_t largo = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        if (atras + 1 < largo) fin = pendiente_.size() - 1 - atras;
      }
      break;
    }
    const std::wstring w = Ancho(pendiente_.substr(0, fin));
    DWORD escritos = 0;
    if (!w.empty()) ::WriteConsoleW(h_, w.data(), static_cast<DWORD>(w.size()), &escritos, nullptr);
    pendiente_.erase(0, fin);
  }

  HANDLE h_;
  std::string pendiente_;
};

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

// Escape codes understood where the console allows it (Windows 10 and
// later); an older console keeps its mode and is redrawn without them.
void ConEscapes(int fd) {
  const HANDLE h = Manija(fd);
  DWORD modo;
  if (::GetConsoleMode(h, &modo) && !(modo & ENABLE_VIRTUAL_TERMINAL_PROCESSING))
    ::SetConsoleMode(h, modo | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void AConsola(std::ostream& flujo, int fd) {
  if (!EsConsola(fd)) return;
  // Never freed: the streams flush into it until the very end.
  flujo.rdbuf(new SalidaConsola(Manija(fd)));
}

}  // namespace

void PreparaConsola() {
  static const bool hecho = [] {
    AConsola(std::cout, 1);
    AConsola(std::cerr, 2);
    ConEscapes(1);
    ConEscapes(2);
    return true;
  }();
  (void)hecho;
}

struct SinEco::Estado {
  HANDLE h;
  DWORD antes;
};

SinEco::SinEco(int fd) {
  auto e = std::make_unique<Estado>();
  e->h = Manija(fd);
  if (!::GetConsoleMode(e->h, &e->antes)) return;
  if (::SetConsoleMode(e->h, e->antes & ~static_cast<DWORD>(ENABLE_ECHO_INPUT))) estado_ = std::move(e);
}

SinEco::~SinEco() {
  if (estado_) ::SetConsoleMode(estado_->h, estado_->antes);
}

namespace {

std::atomic<void (*)(int)> gManejador{nullptr};

// Runs on a thread of its own. Ctrl+C and Ctrl+Break: the program goes on
// and looks at its flag. The console closing, a log-off or a shutdown end
// the process when this returns: it waits (Windows allows a few seconds)
// for the program to clean up and end itself.
BOOL WINAPI AlEvento(DWORD evento) {
  void (*m)(int) = gManejador.load();
  if (!m) return FALSE;
  if (evento == CTRL_C_EVENT || evento == CTRL_BREAK_EVENT) {
    m(SIGINT);
    return TRUE;
  }
  m(SIGTERM);
  ::Sleep(10000);
  return TRUE;
}

}  // namespace

void AtiendeInterrupciones(void (*manejador)(int)) {
  gManejador.store(manejador);
  ::SetConsoleCtrlHandler(AlEvento, TRUE);
}

// The status Windows gives a program that Ctrl+C ended.
void TerminaPorInterrupcion(int) {
  std::cout.flush();
  std::cerr.flush();
  ::ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

void IgnoraSenalTamano() {}

// --- Names and folders as each system treats them -------------------------

namespace {

bool IgualSinCaso(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
             CSTR_EQUAL;
}

// `carpeta` is `base` or a folder inside it, whatever the case.
bool Dentro(const std::wstring& carpeta, std::wstring base) {
  while (!base.empty() && (base.back() == L'\\' || base.back() == L'/')) base.pop_back();
  if (base.empty() || carpeta.size() < base.size()) return false;
  if (!IgualSinCaso(std::wstring_view(carpeta).substr(0, base.size()), base)) return false;
  return carpeta.size() == base.size() || carpeta[base.size()] == L'\\' || carpeta[base.size()] == L'/';
}

std::wstring CarpetaDelSistema(int csidl) {
  wchar_t w[MAX_PATH];
  return ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, w) == S_OK ? std::wstring(w) : std::wstring();
}

}  // namespace

std::string NombreDispositivo(const std::string& ruta) {
  const std::string::size_type barra = ruta.find_last_of("\\/:");
  std::string base = ruta.substr(barra == std::string::npos ? 0 : barra + 1);
  // The device is the name before its first dot; Windows drops the blanks
  // after it ("con .txt").
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return base;
  if (base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' && base[3] <= '9')
    return base;
  return {};
}

// The Program Files folders as the system and the environment name them,
// or the folder the installer chose: it holds the uninstaller the
// installer writes there (paquete/windows/velorina.nsi, DESINSTALADOR).
bool CarpetaInstalada(const std::string& carpeta) {
  const std::wstring w = Ancho(carpeta);
  if (w.empty()) return false;
  for (int csidl : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86})
    if (Dentro(w, CarpetaDelSistema(csidl))) return true;
  for (const char* variable : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"})
    if (auto v = Entorno(variable); v && Dentro(w, Ancho(*v))) return true;
  std::string desinstalador = carpeta;
  if (desinstalador.back() != '\\' && desinstalador.back() != '/') desinstalador += '\\';
  Info info;
  return Consulta(desinstalador + "desinstalar.exe", info) == 0 && info.normal;
}

int BorraCarpeta(const std::string& ruta) { return ::_wrmdir(Ancho(ruta).c_str()); }

bool ConsolaConEscapes(int fd) {
  DWORD modo;
  return ::GetConsoleMode(Manija(fd), &modo) && (modo & ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

int SincronizaDatos(int fd) {
  HANDLE h = Manija(fd);
  if (h == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  return ::FlushFileBuffers(h) ? 0 : FallaWin32();
}

// MoveFileExW with MOVEFILE_WRITE_THROUGH returns once the rename is on the
// disk: a folder has nothing left to sync.
int SincronizaCarpeta(const std::string&) { return 0; }

bool ReemplazoConservaDueno(const Info&) { return true; }

}  // namespace velorina::sistema
