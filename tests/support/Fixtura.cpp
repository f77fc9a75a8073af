/*
 * Builds test data from a Fixtura, which holds rows per table and SQL per base, and feeds it to a
 * datos::Destino: every schema table in schema order, then the SQL, then Termina. The SQLite, JET
 * and JET3 creators write into a directory through a destination factory and return JET settings
 * that point at it. CargaPostgres loads a PostgreSQL server taken from the environment, under
 * names unique to the process, and returns SQL settings that log in as the reader. DirTemporal
 * creates and removes a uniquely named temporary folder, and Lee and Escribe read and write whole
 * files.
 */
#include "Fixtura.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>

#include "Destino.h"
#include "platform/Archivo.h"
#include "platform/Sistema.h"
#include "platform/Texto.h"

namespace velorina::prueba {

namespace {

// Rows and SQL of the fixture, after every table of the schema is created.
void Escribe(const Fixtura& f, datos::Destino& d) {
  // Every schema table is created even when it has no rows. Row groups are matched by the identity
  // of the Tabla object, so two groups for the same table are both written, in fixture order.
  for (const datos::Tabla& t : datos::Tablas()) {
    d.Tabla(t);
    for (const FilasDe& filas : f.tablas)
      if (&datos::TablaDe(filas.tabla) == &t)
        for (const auto& fila : filas.filas) d.Fila(fila);
  }
  // The SQL comes after all tables so it can refer to any of them.
  for (const SqlEn& s : f.sql) d.Sql(s.base, s.sql);
  d.Termina();
}

void CompruebaTablas(const Fixtura& f) {
  for (const FilasDe& filas : f.tablas) datos::TablaDe(filas.tabla);  // throws for an unknown name
}

// A name PostgreSQL takes unquoted: lower-case letters, digits and "_".
std::string NombreSql(const std::string& nombre) {
  std::string r;
  for (char c : nombre) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Each byte outside a-z and 0-9 after lowering becomes "_", so "Mi Prueba-1" gives
    // "mi_prueba_1"; the result is cut to 40 characters.
    r += ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) ? c : '_';
  }
  return r.substr(0, 40);
}

}  // namespace

namespace {

// A folder and everything in it, as rm -r removes them.
void BorraArbol(const std::string& ruta) {
  sistema::Info info;
  // A path that cannot be queried, such as a missing one, is left alone.
  if (sistema::Consulta(ruta, info) != 0) return;
  if (!info.carpeta) {
    sistema::Borra(ruta);
    return;
  }
  for (const std::string& nombre : sistema::Nombres(ruta))
    if (nombre != "." && nombre != "..") BorraArbol(ruta + SEP + nombre);
  sistema::BorraCarpeta(ruta);
}

}  // namespace

// Under the system's temporary folder as the system names it (a user
// profile "José" on Windows too).
DirTemporal::DirTemporal(const std::string& nombre) {
  // Shared by every instance and atomic; together with the process id, it keeps names distinct
  // within one run and across parallel runs.
  static std::atomic<int> contador{0};
  std::string base = sistema::CarpetaTemporal();
  if (base.empty()) throw std::runtime_error("sin carpeta temporal");
  // A separator is added only when the base does not already end in one ("/tmp" gives "/tmp/"); no
  // separator at all gives npos, which also adds one.
  if (base.find_last_of(SEPARADORES) != base.size() - 1) base += SEP;
  ruta_ = base + "velorina-" + std::to_string(sistema::Proceso()) + "-" + std::to_string(contador++) + "-" + nombre;
  // Any folder already under this name is removed so creation starts empty.
  BorraArbol(ruta_);
  if (sistema::CreaCarpeta(ruta_, 0777) != 0) throw std::runtime_error("no se pudo crear " + ruta_);
}

DirTemporal::~DirTemporal() { BorraArbol(ruta_); }

namespace {

using Fabrica = std::unique_ptr<datos::Destino> (*)(const std::string&, int);

// The data directory written by `fabrica` and settings that point at it.
MdMovi CreaDirectorio(Fabrica fabrica, const Escritor& escribe, int anio, const std::string& directorio) {
  // The destination is a temporary and is destroyed at the end of this statement, after escribe
  // has returned.
  escribe(*fabrica(directorio, anio));
  MdMovi m;
  m.RutaApp = directorio + SEP;
  m.CnnCargada = true;
  m.CnnTipo = "JET";
  m.CnnServidor = directorio + SEP;
  m.CnnBase = datos::NombreArchivo(BaseDatos::Con, anio);
  return m;
}

MdMovi CreaDirectorio(Fabrica fabrica, const Fixtura& f, const std::string& directorio) {
  // An unknown table name throws before any file is made.
  CompruebaTablas(f);
  return CreaDirectorio(fabrica, [&](datos::Destino& d) { Escribe(f, d); }, f.anio, directorio);
}

}  // namespace

MdMovi CreaDatosSqlite(const Fixtura& f, const std::string& directorio) {
  return CreaDirectorio(datos::DestinoSqlite, f, directorio);
}

MdMovi CreaDatosSqlite(const Escritor& escribe, int anio, const std::string& directorio) {
  return CreaDirectorio(datos::DestinoSqlite, escribe, anio, directorio);
}

MdMovi CreaDatosJet(const Fixtura& f, const std::string& directorio) {
  return CreaDirectorio(datos::DestinoJet, f, directorio);
}

MdMovi CreaDatosJet(const Escritor& escribe, int anio, const std::string& directorio) {
  return CreaDirectorio(datos::DestinoJet, escribe, anio, directorio);
}

MdMovi CreaDatosJet3(const Fixtura& f, const std::string& directorio) {
  return CreaDirectorio(datos::DestinoJet3, f, directorio);
}

MdMovi CreaDatosJet3(const Escritor& escribe, int anio, const std::string& directorio) {
  return CreaDirectorio(datos::DestinoJet3, escribe, anio, directorio);
}

MdMovi CargaPostgres(const Fixtura& f, const std::string& nombre) {
  CompruebaTablas(f);
  return CargaPostgres([&](datos::Destino& d) { Escribe(f, d); }, nombre);
}

MdMovi CargaPostgres(const Escritor& escribe, const std::string& nombre) {
  auto servidor = ServidorPg();
  if (!servidor) throw std::runtime_error("no hay servidor PostgreSQL de prueba");
  // With pid 1234 and name "Ventas", the owner is "f1234_ventas" and the reader is "l1234_ventas".
  std::string propio = "f" + std::to_string(sistema::Proceso()) + "_" + NombreSql(nombre);
  std::string lector = "l" + propio.substr(1);
  escribe(*datos::DestinoPostgres(*servidor, propio, lector));
  MdMovi m;
  m.CnnCargada = true;
  m.CnnTipo = "SQL";
  m.CnnServidor = servidor->dsn;
  m.CnnBase = "dbcon";
  m.CnnUsuario = lector;
  m.CnnClave = servidor->claveLector;
  return m;
}

std::optional<datos::ServidorPg> ServidorPg() { return datos::ServidorPgDelEntorno(); }

bool ServidorPgObligatorio() { return datos::ServidorPgObligatorio(); }

std::string Lee(const std::string& ruta) {
  std::string bytes;
  // A file that cannot be opened reads as empty, the same as an empty file.
  const int fd = sistema::Abre(ruta, O_RDONLY);
  if (fd < 0) return bytes;
  Descriptor d(fd);
  char bloque[65536];
  // The file is read in 64 KiB blocks until end of file; an interrupted read is retried, and any
  // other error stops with the bytes read so far.
  for (long long n; (n = sistema::Lee(fd, bloque, sizeof bloque)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    bytes.append(bloque, static_cast<std::size_t>(n));
  }
  return bytes;
}

void Escribe(const std::string& ruta, const std::string& bytes) {
  // The file is created or truncated with mode 0644. Any write or close failure reported as
  // ErrorEjecucion becomes a runtime_error naming the path.
  try {
    Descriptor d = AbreArchivo(ruta, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::size_t hecho = 0;
    EscribeTodo(d.fd(), bytes, hecho, ruta);
    d.Cierra(ruta);
  } catch (const ErrorEjecucion&) {
    throw std::runtime_error("no se pudo escribir " + ruta);
  }
}

}  // namespace velorina::prueba
