// Both engines on the sample data, loaded alike into the data files (real
// Jet 4 and the SQLite stand-in) and the server: the three providers give the
// same files, every record keeps its layout, and nothing reaches the error
// prompt.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Fixtura.h"
#include "Muestra.h"
#include "export/Exportadores.h"
#include "InterlocutorGuion.h"

namespace velorina {
namespace {

// Read in binary so the CR bytes are kept. Each line is the text before a CR LF, and anything
// after the last CR LF is flagged.
std::vector<std::string> Lineas(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  const std::string bytes = s.str();
  std::vector<std::string> r;
  std::size_t desde = 0;
  for (std::size_t fin; (fin = bytes.find("\r\n", desde)) != std::string::npos; desde = fin + 2)
    r.push_back(bytes.substr(desde, fin - desde));
  EXPECT_EQ(desde, bytes.size()) << "bytes after the last CR LF";
  return r;
}

struct Salidas {
  std::vector<std::string> todos, zona, creditos, creditosZona;
};

// One parameter connection and one script serve all four exports, so the check at the end covers
// every run. The range is all of 2026.
Salidas Exporta(const MdMovi& cfg, const std::string& dir) {
  Conexion CnnPar;
  CnnPar.Open(ArmaConexion(cfg, EsJet(cfg) ? "dbpar.mdb" : "dbpar"));
  InterlocutorGuion guion;
  const Fecha ini{2026, 1, 1}, fin{2026, 12, 31};
  // zona keeps rows in zone 01 or in subzone 0311.
  const FiltroZona sin{}, zona{true, "01", true, "0311"};
  Salidas s;
  auto corre = [&](bool contable, const FiltroZona& f, std::vector<std::string>& lineas, const char* nombre) {
    ContextoExportacion ctx{cfg, CnnPar, f, guion};
    const std::string ruta = dir + "/" + nombre;
    EXPECT_TRUE(contable ? GeneraContable(ctx, Todos, ruta, ini, fin) : GeneraCreditos(ctx, ruta, ini, fin));
    lineas = Lineas(ruta);
    EXPECT_EQ(static_cast<long>(lineas.size()), ctx.lineas);
  };
  corre(true, sin, s.todos, "todos");
  corre(true, zona, s.zona, "zona");
  corre(false, sin, s.creditos, "creditos");
  corre(false, zona, s.creditosZona, "creditos-zona");
  EXPECT_TRUE(guion.avisos.empty()) << guion.avisos.front().numero << " " << guion.avisos.front().descripcion;
  return s;
}

// Rows of one voucher may come in either order from either engine.
std::vector<std::string> Ordenadas(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// A file-form configuration: the directory with a trailing slash. The SQLite sample is read
// through it as well.
MdMovi Directorio(const std::string& dir) {
  MdMovi cfg;
  cfg.CnnCargada = true;
  cfg.CnnTipo = "JET";
  cfg.CnnServidor = dir + "/";
  return cfg;
}

// Credits must match line for line in order; accounting must match after sorting.
void Iguales(const Salidas& a, const Salidas& b) {
  EXPECT_EQ(Ordenadas(a.todos), Ordenadas(b.todos));
  EXPECT_EQ(Ordenadas(a.zona), Ordenadas(b.zona));
  EXPECT_EQ(a.creditos, b.creditos);
  EXPECT_EQ(a.creditosZona, b.creditosZona);
}

TEST(Muestra, LosTresProveedoresDanLosMismosArchivos) {
  datos::OpcionesMuestra o;
  // The same options and seed go to every destination, so each gets the same sample.
  o.lineas = 3000;
  o.anio = 2026;
  o.semilla = 7;
  prueba::DirTemporal dir("muestra");
  datos::GeneraMuestra(o, *datos::DestinoSqlite(dir.ruta(), o.anio));
  const Salidas archivos = Exporta(Directorio(dir.ruta()), dir.ruta());

  // These bounds make sure the export is not near empty and that each filter really removes lines.
  ASSERT_GT(archivos.todos.size(), 2000u);
  ASSERT_LT(archivos.zona.size(), archivos.todos.size());
  ASSERT_GT(archivos.creditos.size(), 0u);
  ASSERT_LT(archivos.creditosZona.size(), archivos.creditos.size());
  // Full width, blank codes included: every field at its place.
  for (const auto& l : archivos.todos) {
    EXPECT_EQ(l.size(), 120u) << l;
    // Offset 91 is the side field, after 2+8+2+12+8+8+40+11 characters.
    EXPECT_TRUE(l[91] == 'D' || l[91] == 'C') << l;
  }
  for (const auto& l : archivos.creditos) {
    EXPECT_EQ(l.size(), 61u) << l;
    // From offset 53 on, every credit line ends in the fixed "0000000P".
    EXPECT_EQ(l.substr(53), "0000000P") << l;
  }

  prueba::DirTemporal jet("muestra-jet"), jet3("muestra-jet3");
  datos::GeneraMuestra(o, *datos::DestinoJet(jet.ruta(), o.anio));
  datos::GeneraMuestra(o, *datos::DestinoJet3(jet3.ruta(), o.anio));
  for (const auto& [version, dir] : {std::pair{"Jet 4", &jet}, {"Jet 3", &jet3}}) {
    SCOPED_TRACE(version);
    Iguales(Exporta(Directorio(dir->ruta()), dir->ruta()), archivos);
  }

  auto servidor = prueba::ServidorPg();
  // Without a server the test stops here after the file forms, unless a server is required.
  if (!servidor) {
    if (prueba::ServidorPgObligatorio()) FAIL() << "no hay servidor PostgreSQL de prueba";
    GTEST_SKIP() << "sin servidor PostgreSQL de prueba: solo los archivos de datos";
  }
  // One schema per process, read through a separate role whose name comes from the schema's name.
  const std::string esquema = "m" + std::to_string(getpid()) + "_muestra", lector = "l" + esquema;
  datos::GeneraMuestra(o, *datos::DestinoPostgres(*servidor, esquema, lector));
  MdMovi pg;
  pg.CnnCargada = true;
  pg.CnnTipo = "SQL";
  pg.CnnServidor = servidor->dsn;
  // The export connects as the reader role, not as the role that loaded the data.
  pg.CnnUsuario = lector;
  pg.CnnClave = servidor->claveLector;
  prueba::DirTemporal otra("muestra-servidor");
  Iguales(Exporta(pg, otra.ruta()), archivos);
}

}  // namespace
}  // namespace velorina
