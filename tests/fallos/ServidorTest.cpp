// The server goes away: refused at the start, cut in the middle of a run
// (its backend terminated, or the network cut by a relay), back again. The
// prompt carries the provider's number and message and never the password;
// Abort leaves no file (nor a temporary one) and releases every connection;
// the next export in the same process works.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Comun.h"
#include "Rele.h"
#include "platform/Errores.h"
#include "InterlocutorGuion.h"

namespace velorina::fallos {
namespace {

constexpr int kLineas = 3000;
constexpr int kNula = 1000;  // this receipt has a Null detail: the run stops there for the test to act

// A data source like the test server's own, that goes through the relay.
// The driver manager reads its files once per process, so this is set up
// before any test connects.
std::string FuenteDelRele(const datos::ServidorPg& s, int puerto, const std::string& dir) {
  const char* ini = std::getenv("ODBCINI");
  if (!ini) throw std::runtime_error("sin ODBCINI");
  std::string original = Lee(ini);
  std::istringstream in(original);
  std::string linea, copia;
  bool dentro = false;
  while (std::getline(in, linea)) {
    if (!linea.empty() && linea[0] == '[') dentro = linea == "[" + s.dsn + "]";
    else if (dentro) copia += linea.rfind("Port=", 0) == 0 ? "Port=" + std::to_string(puerto) + "\n" : linea + "\n";
  }
  std::string nombre = "velorina_rele_" + std::to_string(::getpid());
  std::string ruta = dir + "/odbc.ini";
  Escribe(ruta, original + "\n[" + nombre + "]\n" + copia);
  ::setenv("ODBCINI", ruta.c_str(), 1);
  return nombre;
}

// One relay and its data source for the whole test program.
class EntornoRele : public ::testing::Environment {
 public:
  void SetUp() override {
    auto s = prueba::ServidorPg();
    if (!s) return;
    rele = std::make_unique<Rele>(s->host, std::stoi(s->puerto));
    dsn = FuenteDelRele(*s, rele->puerto(), dir.ruta());
  }
  void TearDown() override { rele.reset(); }
  prueba::DirTemporal dir{"fallos-rele"};
  std::unique_ptr<Rele> rele;
  std::string dsn;
};
EntornoRele* const gEntorno = static_cast<EntornoRele*>(::testing::AddGlobalTestEnvironment(new EntornoRele));

class Servidor : public ::testing::Test {
 protected:
  void SetUp() override {
    VELORINA_EXIGE_PG();
    auto f = Movimientos(kLineas);
    f.tablas[0].filas[kNula - 1][Col("MOVIMIENTO", "MOV_DET")] = Nulo{};
    f.tablas.push_back({"FACTURAS", {{"FCR", 1, "01", kDia, "C1", "N", Moneda{1000000}}}});
    f.tablas.push_back({"INFDOC", {{"FCR", 1, "01", 0}}});
    cfg_ = prueba::CargaPostgres(f, ::testing::UnitTest::GetInstance()->current_test_info()->name());
    rele_ = gEntorno->rele.get();
    rele_->Cierra();  // refused until a test opens it
    cfgRele_ = cfg_;
    cfgRele_.CnnServidor = gEntorno->dsn;
    AbreCnnPar(CnnPar_, cfg_);

    // The whole file, from a run without faults (the Null detail ignored).
    InterlocutorGuion io;
    io.porDefecto = Respuesta::Ignorar;
    std::string ruta = dir_.ruta() + "/referencia.txt";
    ASSERT_TRUE(Contable(cfg_, CnnPar_, io, ruta)) << Texto(io.avisos);
    ASSERT_EQ(io.avisos.size(), 1u) << Texto(io.avisos);
    referencia_ = Lineas(Lee(ruta));
    ASSERT_EQ(referencia_.size(), static_cast<std::size_t>(kLineas + 2));
  }

  // Sessions of this test's role on the databases that a run opens itself.
  // A session the program closed leaves the server a moment later: wait
  // for that (bounded), never for a time.
  long SesionesDeLaCorrida() {
    Conexion c;
    AbreCnnPar(c, cfg_);
    long n = -1;
    for (int intento = 0; intento < 200 && n != 0; ++intento) {
      if (intento) ::usleep(50 * 1000);
      Recordset rs;
      rs.Open("SELECT count(*) AS n FROM pg_stat_activity WHERE usename=current_user AND datname IN ('dbcon','dbmov')", c);
      n = static_cast<long>(ComoEntero64(rs.Campo("n")));
    }
    return n;
  }

  // Ends the run's session on dbcon from another connection, as an operator
  // or a failing server would, and waits until it is gone.
  void TerminaSesion() {
    Conexion c;
    AbreCnnPar(c, cfg_);
    Recordset rs;
    rs.Open("SELECT pg_terminate_backend(pid, 10000) AS t FROM pg_stat_activity WHERE usename=current_user AND datname='dbcon'", c);
    int n = 0;
    for (; !rs.Eof(); rs.MoveNext()) ++n;
    EXPECT_GE(n, 1) << "no session of the run on dbcon";
  }

  // A provider error: its own number and message, and nothing secret.
  void EsDelProveedor(const InterlocutorGuion::Aviso& a) {
    RecordProperty("aviso", "Error No." + std::to_string(a.numero) + ": " + a.descripcion);
    EXPECT_NE(a.numero, 0);
    EXPECT_NE(a.numero, ErrUsoInvalidoNull);
    EXPECT_FALSE(a.descripcion.empty());
    for (const std::string& secreto : {cfg_.CnnClave, std::string("Password"), std::string("PWD="),
                                       std::string("Provider="), std::string("Data Source=")})
      EXPECT_EQ(a.descripcion.find(secreto), std::string::npos) << a.descripcion;
  }

  // The lines of a file that are the start of the whole file.
  // After an Abort: neither the file nor a temporary one beside it.
  void SinArchivo(const std::string& ruta) {
    EXPECT_FALSE(Existe(ruta));
    for (const auto& e : std::filesystem::directory_iterator(dir_.ruta()))
      EXPECT_EQ(e.path().extension() == ".parcial", false) << e.path();
  }

  // The next export in the same process, with the same CnnPar, is whole.
  void SiguienteExportacion() {
    InterlocutorGuion io;
    io.porDefecto = Respuesta::Ignorar;
    std::string ruta = dir_.ruta() + "/siguiente.txt";
    EXPECT_TRUE(Contable(cfg_, CnnPar_, io, ruta)) << Texto(io.avisos);
    EXPECT_EQ(Lineas(Lee(ruta)), referencia_);
  }

  prueba::DirTemporal dir_{"fallos-servidor"};
  MdMovi cfg_, cfgRele_;
  Rele* rele_ = nullptr;
  Conexion CnnPar_;
  std::vector<std::string> referencia_;
};

TEST_F(Servidor, SesionTerminadaAMitadYAbortada) {
  std::string ruta = dir_.ruta() + "/salida.txt";
  InterlocutorAccion io([&](int numero, const std::string&) {
    if (numero == ErrUsoInvalidoNull) {
      TerminaSesion();
      return Respuesta::Ignorar;
    }
    return Respuesta::Abortar;
  });
  EXPECT_FALSE(Contable(cfg_, CnnPar_, io, ruta));
  ASSERT_EQ(io.avisos.size(), 2u) << Texto(io.avisos);
  EsDelProveedor(io.avisos[1]);
  SinArchivo(ruta);
  EXPECT_EQ(SesionesDeLaCorrida(), 0);
  SiguienteExportacion();
}

// The network cut in the middle: the connection is gone for good, so Retry
// meets the same error again; Ignore where the run cannot go on (a query, a
// move to the next row) ends it, not written (bounded here anyway, then
// Abort). Either way no file is left and every connection of the run is
// released.
TEST_F(Servidor, RedCortadaAMitad) {
  rele_->Abre();
  for (bool ignora : {false, true}) {
    SCOPED_TRACE(ignora ? "Ignore" : "Retry, then Abort");
    std::string ruta = dir_.ruta() + (ignora ? "/ignorada.txt" : "/reintentada.txt");
    int delProveedor = 0;
    InterlocutorAccion io([&](int numero, const std::string&) {
      if (numero == ErrUsoInvalidoNull && delProveedor == 0) {
        rele_->Corta();
        return Respuesta::Ignorar;
      }
      ++delProveedor;
      if (!ignora) return delProveedor == 1 ? Respuesta::Reintentar : Respuesta::Abortar;
      return delProveedor < 200 ? Respuesta::Ignorar : Respuesta::Abortar;
    });
    Contable(cfgRele_, CnnPar_, io, ruta);
    ASSERT_GE(io.avisos.size(), 2u) << Texto(io.avisos);
    EsDelProveedor(io.avisos[1]);
    if (!ignora) {
      ASSERT_EQ(io.avisos.size(), 3u) << Texto(io.avisos);
      EXPECT_EQ(io.avisos[2].numero, io.avisos[1].numero) << "Retry ran the failed step again";
    }
    SinArchivo(ruta);
    EXPECT_EQ(SesionesDeLaCorrida(), 0);
  }
  SiguienteExportacion();
}

// Nothing listens where the run connects: the prompt comes before the
// output file is opened. Retry once the server is back goes on to the end.
TEST_F(Servidor, RechazadaAlEmpezarYReintentadaConElServidorDeVuelta) {
  std::string ruta = dir_.ruta() + "/salida.txt";
  Escribe(ruta, "contenido anterior\r\n");
  int rechazos = 0;
  InterlocutorAccion io([&](int numero, const std::string& descripcion) {
    if (numero == ErrUsoInvalidoNull) return Respuesta::Ignorar;
    if (++rechazos > 1) return Respuesta::Abortar;
    EsDelProveedor({numero, descripcion});
    EXPECT_EQ(Lee(ruta), "contenido anterior\r\n") << "untouched while the server is away";
    rele_->Abre();
    return Respuesta::Reintentar;
  });
  EXPECT_TRUE(Contable(cfgRele_, CnnPar_, io, ruta));
  EXPECT_EQ(rechazos, 1) << Texto(io.avisos);
  EXPECT_EQ(Lineas(Lee(ruta)), referencia_);
  EXPECT_EQ(SesionesDeLaCorrida(), 0);
}

// Refused at the start, with an existing file that the user agreed to
// replace: Abort leaves it untouched. Both exports.
TEST_F(Servidor, RechazadaAlEmpezarYAbortadaDejaElArchivoIntacto) {
  for (bool creditos : {false, true}) {
    SCOPED_TRACE(creditos ? "creditos" : "contable");
    std::string ruta = dir_.ruta() + (creditos ? "/creditos.txt" : "/contable.txt");
    Escribe(ruta, "contenido anterior\r\n");
    InterlocutorGuion io;  // Yes, then Abort
    io.siPorDefecto = true;
    bool r = creditos ? Creditos(cfgRele_, CnnPar_, io, ruta) : Contable(cfgRele_, CnnPar_, io, ruta);
    EXPECT_FALSE(r);
    EXPECT_EQ(io.preguntas.size(), 1u);
    ASSERT_EQ(io.avisos.size(), 1u) << Texto(io.avisos);
    EsDelProveedor(io.avisos[0]);
    EXPECT_EQ(Lee(ruta), "contenido anterior\r\n");
  }
  EXPECT_EQ(SesionesDeLaCorrida(), 0);
  SiguienteExportacion();
}

}  // namespace
}  // namespace velorina::fallos
