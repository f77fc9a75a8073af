#include "Fixtura.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Destino.h"
#include "platform/Sistema.h"
#include "platform/Texto.h"

namespace velorina::prueba {

namespace {

// Rows and SQL of the fixture, after every table of the schema is created.
void Escribe(const Fixtura& f, datos::Destino& d) {
  for (const datos::Tabla& t : datos::Tablas()) {
    d.Tabla(t);
    for (const FilasDe& filas : f.tablas)
      if (&datos::TablaDe(filas.tabla) == &t)
        for (const auto& fila : filas.filas) d.Fila(fila);
  }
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
    r += ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) ? c : '_';
  }
  return r.substr(0, 40);
}

}  // namespace

DirTemporal::DirTemporal(const std::string& nombre) {
  static std::atomic<int> contador{0};
  auto base = std::filesystem::temp_directory_path() /
              ("velorina-" + std::to_string(sistema::Proceso()) + "-" + std::to_string(contador++) + "-" + nombre);
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  ruta_ = base.string();
}

DirTemporal::~DirTemporal() {
  std::error_code e;
  std::filesystem::remove_all(ruta_, e);
}

namespace {

using Fabrica = std::unique_ptr<datos::Destino> (*)(const std::string&, int);

// The data directory written by `fabrica` and settings that point at it.
MdMovi CreaDirectorio(Fabrica fabrica, const Escritor& escribe, int anio, const std::string& directorio) {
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
  std::ifstream in(ruta, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Escribe(const std::string& ruta, const std::string& bytes) {
  std::ofstream out(ruta, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("no se pudo escribir " + ruta);
}

}  // namespace velorina::prueba
