// A query of a million rows streams: the reading process's peak memory is
// the same as for a query of a thousand rows, through both providers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Fixtura.h"
#include "Muestra.h"
#include "settings/MdMovi.h"

namespace velorina {
namespace {

struct Lectura {
  long long filas = 0;
  long memoriaKb = 0;
};

std::string Herramienta() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "velorina_recorre").string();
}

// Runs velorina_recorre, beside this test program, with the string in its environment.
Lectura Recorre(const std::string& cadena, const std::string& sql) {
  std::string herramienta = Herramienta();
  setenv("VELORINA_CADENA", cadena.c_str(), 1);
  // Under AddressSanitizer freed memory waits in a quarantine and the peak
  // would count it: the tool runs without one.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string orden = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":quarantine_size_mb=0' '" + herramienta +
                      "' \"" + sql + "\"";
  std::FILE* p = popen(orden.c_str(), "r");
  unsetenv("VELORINA_CADENA");
  Lectura l;
  long long bytes = 0;
  EXPECT_NE(p, nullptr);
  if (!p) return l;
  EXPECT_EQ(std::fscanf(p, "%lld %ld %lld", &l.filas, &l.memoriaKb, &bytes), 3);
  EXPECT_EQ(pclose(p), 0);
  return l;
}

long long Lineas() {
  const char* n = std::getenv("VELORINA_FILAS_MEMORIA");
  return n ? std::atoll(n) : 1000000;
}

const char* const Todas = "SELECT * FROM MOVIMIENTO";
const char* const Pocas = "SELECT * FROM MOVIMIENTO WHERE MOV_NUM < 1300";

void Compara(const std::string& proveedor, const std::string& cadena) {
  Lectura pocas = Recorre(cadena, Pocas);
  Lectura todas = Recorre(cadena, Todas);
  EXPECT_EQ(todas.filas, Lineas());
  EXPECT_GT(pocas.filas, 0);
  std::printf("%s: %lld filas, pico %ld KB; %lld filas, pico %ld KB\n", proveedor.c_str(), pocas.filas,
              pocas.memoriaKb, todas.filas, todas.memoriaKb);
  // Flat: a few megabytes of slack for allocator and driver buffers.
  EXPECT_LT(todas.memoriaKb, pocas.memoriaKb + 8 * 1024) << proveedor;
}

datos::OpcionesMuestra Opciones() {
  datos::OpcionesMuestra o;
  o.lineas = Lineas();
  o.anio = 2026;
  o.semilla = 7;
  return o;
}

TEST(Memoria, UnMillonDeFilasDelArchivo) {
  prueba::DirTemporal dir("memoria");
  MdMovi m = prueba::CreaDatosSqlite([](datos::Destino& d) { datos::GeneraMuestra(Opciones(), d); }, 2026,
                                     dir.ruta());
  Compara("SQLite", ArmaConexion(m, "dbcon26.mdb"));
}

TEST(Memoria, UnMillonDeFilasDelServidor) {
  VELORINA_EXIGE_PG();
  MdMovi m = prueba::CargaPostgres([](datos::Destino& d) { datos::GeneraMuestra(Opciones(), d); }, "memoria");
  Compara("ODBC", ArmaConexion(m, "dbcon"));
}

// With no data source of that name and no SQL Server driver installed, the
// error says so (in a process of its own: the driver manager reads its
// configuration once).
TEST(SinControlador, ErrorClaroSinClave) {
  prueba::DirTemporal vacio("odbc-vacio");
  std::string orden = "ODBCSYSINI='" + vacio.ruta() + "' ODBCINI='" + vacio.ruta() +
                      "/odbc.ini' VELORINA_CADENA='Provider=SQLOLEDB;Data Source=servidor;Initial Catalog=dbcon;"
                      "User ID=sa;Password=s3cr3t' '" +
                      Herramienta() + "' 'SELECT 1' 2>&1";
  std::FILE* p = popen(orden.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string salida;
  char trozo[512];
  while (std::fgets(trozo, sizeof trozo, p)) salida += trozo;
  EXPECT_NE(pclose(p), 0);
  EXPECT_NE(salida.find("-2147467259"), std::string::npos) << salida;
  EXPECT_NE(salida.find("'servidor' ni un controlador ODBC de SQL Server"), std::string::npos) << salida;
  EXPECT_EQ(salida.find("s3cr3t"), std::string::npos) << salida;
}

}  // namespace
}  // namespace velorina
