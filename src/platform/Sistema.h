// What differs between Linux and Windows, behind one set of calls: files by
// name and by descriptor, folders, the console, interruptions, the user's
// folders. SistemaPosix.cpp or SistemaWindows.cpp implements it (CMake picks
// one); no other file asks which system it runs on.
//
// Names are UTF-8 throughout the program; on Windows they become UTF-16 here
// (a folder "Año" is found whatever the ANSI code page). Calls that fail
// return -1 (or false) with errno set, as POSIX does, so that callers map
// errors the same way on both systems. Descriptors are C run-time ones; on
// Windows every file is opened binary (no CR LF translation, no Ctrl-Z end)
// and not inherited.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velorina::sistema {

// The disk quota error where the system has one; -1 (no errno) elsewhere.
extern const int kErrCuota;
// The null device's name: /dev/null, NUL.
extern const char* const kNulo;
// The command line's help, where it differs: the user's settings file, what
// interrupts a run, and the exit status it then leaves.
extern const char* const kAyudaIniUsuario;
// Where the export history is, as the help names it.
extern const char* const kAyudaHistorial;
extern const char* const kAyudaInterrupciones;
extern const char* const kAyudaEstadoInterrumpido;

// open(2) with close-on-exec; EINTR retried. `modo` applies to a new file.
int Abre(const std::string& ruta, int flags, unsigned modo = 0);
int Cierra(int fd);
// read/write: bytes moved, 0 at the end, -1 on error.
long long Lee(int fd, void* destino, std::size_t n);
long long Escribe(int fd, const void* datos, std::size_t n);
// pread/pwrite: 64-bit offsets, the file position untouched.
long long LeeEn(int fd, void* destino, std::size_t n, std::int64_t desde);
long long EscribeEn(int fd, const void* datos, std::size_t n, std::int64_t desde);
int Trunca(int fd, std::int64_t largo);
// Claims room for `largo` bytes without changing the size; 0 where the file
// system cannot claim ahead (the copy then goes on without).
int Reserva(int fd, std::int64_t largo);

struct Info {
  bool carpeta = false;
  bool normal = false;  // a regular file (not a device, pipe or folder)
  unsigned modo = 0;    // permission bits
  std::int64_t tamano = 0;
  bool propio = false;  // the file belongs to this process's user and its mode may be changed
  bool oculto = false;  // hidden: a name starting with a dot, or Windows' H attribute (not known from a descriptor)
};
int Consulta(const std::string& ruta, Info& info);
int ConsultaFd(int fd, Info& info);
// fchmod where files have modes; nothing on Windows.
int CambiaModo(int fd, unsigned modo);

// Replaces `destino` by `origen` in one step (onto an existing file too).
// A read-only `destino` (Windows' R attribute) stays read-only.
int Reemplaza(const std::string& origen, const std::string& destino);
int Borra(const std::string& ruta);
int CreaCarpeta(const std::string& ruta, unsigned modo);
// The folder takes new files of this user (an installed program's folder
// never does: CarpetaInstalada).
bool CarpetaEscribible(const std::string& carpeta);
// The file a symbolic link names, or `ruta` itself.
std::string RutaReal(const std::string& ruta);
// The names in a folder, "." and ".." included; empty when it cannot be read.
std::vector<std::string> Nombres(const std::string& carpeta);
// Where the system keeps temporary files, as the system names it; "" when unknown.
std::string CarpetaTemporal();

unsigned long Proceso();
// An environment variable in UTF-8, or nullopt when unset.
std::optional<std::string> Entorno(const char* nombre);
// The user's home folder ("" when unknown): HOME or the password entry; %USERPROFILE%.
std::string CarpetaPersonal();
// The folder where the user's settings go, "" when unknown: XDG_CONFIG_HOME
// (absolute) or ~/.config; %APPDATA%.
std::string CarpetaAjustes();
// The folder where the program keeps the user's data (the export history),
// "" when unknown: XDG_DATA_HOME (absolute) or ~/.local/share; %LOCALAPPDATA%.
// The program's own folder goes under it ("velorina"); --ini never moves it.
std::string CarpetaDatos();
// The program's arguments after its name, in UTF-8 (Windows hands `argv` in
// the ANSI code page: the wide command line is read instead).
std::vector<std::string> Argumentos(int argc, char** argv);
// The folder of the running program.
std::string DirectorioPrograma(const char* argv0);

std::tm HoraLocal(std::time_t t);

// Each byte's UTF-8 in a one-byte Windows code page ("" where it has none),
// or nullopt when the code page cannot be read here.
std::optional<std::vector<std::string>> TablaCodigo(int codigo);

// A terminal or console a person watches (false for NUL, files and pipes).
bool EsConsola(int fd);
// Text to the console in characters it shows right (UTF-16 on Windows);
// bytes unchanged into files and pipes. Once, before the first output.
void PreparaConsola();
// Echo off on a console for as long as the object lives.
class SinEco {
 public:
  explicit SinEco(int fd);
  ~SinEco();
  SinEco(const SinEco&) = delete;
  SinEco& operator=(const SinEco&) = delete;

 private:
  struct Estado;
  std::unique_ptr<Estado> estado_;
};

// Ctrl+C, a stop request and the console or terminal closing call
// `manejador` with the number the interruption is known by (SIGINT, SIGTERM,
// SIGHUP; Windows' console events as SIGINT and SIGTERM). The handler may
// only set flags. On Windows a closing console waits until the program ends
// by TerminaPorInterrupcion, so that its clean-up is done first.
void AtiendeInterrupciones(void (*manejador)(int));
// Ends the process as that interruption would have, once clean-up is done.
[[noreturn]] void TerminaPorInterrupcion(int numero);
// A file size limit must come back as EFBIG from write, not end the process.
void IgnoraSenalTamano();

// --- Names and folders as each system treats them -------------------------

// The device a name stands for where the system reserves it (Windows: CON,
// PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any case and with any
// extension, "con.txt" too), in capitals; "" for an ordinary name and on
// systems without such names.
std::string NombreDispositivo(const std::string& ruta);
// The program's folder as installed, which belongs to the installer or the
// package manager and takes no settings: under /usr; on Windows under the
// Program Files folders or beside the installer's uninstaller.
bool CarpetaInstalada(const std::string& carpeta);
// rmdir: an empty folder.
int BorraCarpeta(const std::string& ruta);
// The console's line can be erased with escape codes (ESC [ K): a terminal,
// or a Windows console with virtual terminal processing, which
// PreparaConsola turns on where the console allows it.
bool ConsolaConEscapes(int fd);

// ---- Reaching the disk, so that a power cut never leaves a replaced file
// empty or short: a file's bytes are synced before it takes another's place,
// and the folder that took it after.

// The file's bytes, and what reading them back needs, on the disk before
// this returns: fdatasync; FlushFileBuffers on Windows. EINTR retried.
int SincronizaDatos(int fd);
// The folder's entries (a rename into it) on the disk: fsync of the folder.
// 0 where the folder cannot be opened to read or its file system keeps no
// entries to sync, and on Windows, where MoveFileExW writes through.
int SincronizaCarpeta(const std::string& carpeta);
// A new file of this process would have the owner of the file `info`
// describes, so that it may take that one's place: on POSIX when the file
// is this user's; always on Windows, where the program sees no owners.
bool ReemplazoConservaDueno(const Info& info);

}  // namespace velorina::sistema
