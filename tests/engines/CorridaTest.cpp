// One run as a whole: the summary it leaves, a cancelled or aborted run that
// leaves the old file as it was, and a failure that repeats for every record
// asked once.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Fixtura.h"
#include "export/Exportadores.h"
#include "platform/Texto.h"
#include "platform/db/Conexion.h"

namespace velorina {
namespace {

namespace fs = std::filesystem;
using prueba::Lee;

Valor Mo(const std::string& texto) { return Valor(*LeeMoneda(texto)); }

// Temporary files left in a folder.
std::vector<std::string> Temporales(const std::string& dir) {
  std::vector<std::string> r;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.size() > 8 && n[0] == '.' && n.substr(n.size() - 8) == ".parcial") r.push_back(n);
  }
  return r;
}

// `n` movement lines of receipts with amounts of cents, debits and credits,
// and as many credit invoices, in March 2026; line `nulo` has a Null detail.
prueba::Fixtura Datos(int n, int nulo) {
  prueba::Fixtura f;
  std::vector<std::vector<Valor>> movimientos, facturas, infdoc;
  for (int i = 1; i <= n; ++i) {
    const std::string monto = std::to_string(i * 37 % 100000) + "." + std::to_string(10 + i % 90);
    const bool debito = i % 3 != 0;
    const Valor detalle = i == nulo ? Valor() : Valor("Recibo");
    movimientos.push_back({"RC", i, "01", Fecha{2026, 3, 1 + i % 28}, "110505", "500", detalle, "800100200",
                           Mo(debito ? monto : "0"), Mo(debito ? "0" : monto), "REC", "01", "N"});
    facturas.push_back({"FCR", i, "01", Fecha{2026, 3, 1 + i % 28}, "800100200", "N", Mo(monto)});
    infdoc.push_back({"FCR", i, "01", 0});
  }
  f.tablas = {{"NIT", {{"800100200", "Cliente", 1, "01", "011"}}},
              {"MOVIMIENTO", movimientos},
              {"FACTURAS", facturas},
              {"INFDOC", infdoc}};
  return f;
}

class Corrida : public ::testing::Test {
 protected:
  void Carga(int n, int nulo = 0) {
    cfg_ = prueba::CreaDatosSqlite(Datos(n, nulo), datos_.ruta());
    CnnPar_.Open(ArmaConexion(cfg_, "dbpar.mdb"));
  }
  ContextoExportacion Contexto() { return ContextoExportacion{cfg_, CnnPar_, {}, guion_}; }

  prueba::DirTemporal datos_{"corrida"};
  std::string salida_ = datos_.ruta() + "/salida.txt";
  MdMovi cfg_;
  Conexion CnnPar_;
  InterlocutorGuion guion_;
};

// Sums an amount field of every line: "D"/"C" at `signo` (or none), then
// the whole part and two decimals.
struct Sumas {
  Moneda debitos{}, creditos{};
  long lineas = 0;
};
Sumas SumaArchivo(const std::string& bytes, std::size_t largo, int signo, std::size_t entero, std::size_t ancho,
                  std::size_t decimales) {
  Sumas s;
  for (std::size_t p = 0; p + largo + 2 <= bytes.size(); p += largo + 2) {
    const std::string l = bytes.substr(p, largo);
    const std::string texto = l.substr(entero, ancho) + "." + (decimales ? l.substr(entero + ancho, decimales) : "0");
    const Moneda m = *LeeMoneda(texto);
    Moneda& total = signo >= 0 && l[static_cast<std::size_t>(signo)] == 'C' ? s.creditos : s.debitos;
    total.diezmilesimas += m.diezmilesimas;
    ++s.lineas;
  }
  return s;
}

// The summary's totals are those of the amounts in the file.
TEST_F(Corrida, ResumenConLosImportesDelArchivo) {
  Carga(2500);
  ContextoExportacion ctx = Contexto();
  ASSERT_TRUE(GeneraContable(ctx, Todos, salida_, {2026, 3, 1}, {2026, 3, 31}));
  const Sumas c = SumaArchivo(Lee(salida_), 120, 91, 92, 13, 2);
  EXPECT_EQ(c.lineas, 2500);
  EXPECT_EQ(ctx.resumen.registros, 2500);
  EXPECT_EQ(ctx.resumen.debitos, c.debitos);
  EXPECT_EQ(ctx.resumen.creditos, c.creditos);
  EXPECT_NE(c.debitos, c.creditos);
  EXPECT_EQ(ctx.resumen.ruta, salida_);
  EXPECT_EQ(ctx.resumen.omitidos, 0);
  EXPECT_TRUE(ctx.resumen.aviso.empty());
  EXPECT_GE(ctx.resumen.segundos, 0.0);
  const std::string texto = TextoResumen(ctx.resumen, true);
  EXPECT_EQ(texto.rfind("Archivo de Contabilidad: 2.500 registros, débitos ", 0), 0u) << texto;
  EXPECT_NE(texto.find(", descuadre de "), std::string::npos) << texto;
  EXPECT_TRUE(texto.ends_with(" s — " + salida_)) << texto;

  fs::remove(salida_);
  ContextoExportacion cr = Contexto();
  ASSERT_TRUE(GeneraCreditos(cr, salida_, {2026, 3, 1}, {2026, 3, 31}));
  const Sumas r = SumaArchivo(Lee(salida_), 61, -1, 40, 13, 0);
  EXPECT_EQ(r.lineas, 2500);
  EXPECT_EQ(cr.resumen.registros, 2500);
  EXPECT_EQ(cr.resumen.debitos, r.debitos);
  EXPECT_EQ(TextoResumen(cr.resumen, false).rfind("Archivo de Créditos: 2.500 registros, total neto ", 0), 0u);
}

TEST(Resumen, Texto) {
  struct Caso {
    const char* nombre;
    Resumen r;
    bool contable;
    const char* texto;
  };
  auto M = [](const char* t) { return *LeeMoneda(t); };
  const std::vector<Caso> casos = {
      {"cuadrado", {"/ruta/archivo.txt", 886302, 0, M("1234567890.12"), M("1234567890.12"), false, 3.4, ""}, true,
       "Archivo de Contabilidad: 886.302 registros, débitos 1.234.567.890,12, créditos 1.234.567.890,12, 3,4 s — "
       "/ruta/archivo.txt"},
      {"descuadre", {"/r/c.txt", 1, 0, M("100"), M("99.5"), false, 0.04, ""}, true,
       "Archivo de Contabilidad: 1 registro, débitos 100,00, créditos 99,50, descuadre de 0,50, 0,0 s — /r/c.txt"},
      {"cuatro decimales y negativo", {"/r/c.txt", 12, 0, M("-1000.1234"), M("0.001"), false, 61.25, ""}, true,
       "Archivo de Contabilidad: 12 registros, débitos -1.000,1234, créditos 0,001, descuadre de 1.000,1244, 61,2 s "
       "— /r/c.txt"},
      {"omitidos y aviso", {"/r/c.txt", 0, 1000, M("0"), M("0"), false, 1, "no se leyeron los movimientos de 2027"}, true,
       "Archivo de Contabilidad: 0 registros, débitos 0,00, créditos 0,00, 1.000 registros omitidos, no se leyeron los "
       "movimientos de 2027, 1,0 s — /r/c.txt"},
      {"créditos", {"/r/cr.txt", 3, 1, M("1500"), M("0"), false, 0.25, ""}, false,
       "Archivo de Créditos: 3 registros, total neto 1.500,00, 1 registro omitido, 0,2 s — /r/cr.txt"},
      {"fuera de rango", {"/r/c.txt", 2, 0, M("1"), M("1"), true, 0, ""}, true,
       "Archivo de Contabilidad: 2 registros, totales fuera del rango de la moneda, 0,0 s — /r/c.txt"},
  };
  for (const auto& c : casos) EXPECT_EQ(TextoResumen(c.r, c.contable), c.texto) << c.nombre;
}

// Cancelled from another thread mid-run, or aborted at a prompt after the
// file was opened: the old file as it was, and no temporary file left.
TEST_F(Corrida, CanceladaDejaElArchivoAnterior) {
  Carga(3000);
  for (bool contable : {true, false}) {
    SCOPED_TRACE(contable ? "contable" : "créditos");
    prueba::Escribe(salida_, "previo");
    std::atomic<bool> cancelar{false};
    guion_.siNo = {true};
    ContextoExportacion ctx = Contexto();
    ctx.cancelar = &cancelar;
    long visto = 0;
    ctx.avance = [&](long n) {
      visto = n;
      // Set from another thread, as the window's button and a signal do.
      std::thread([&] { cancelar.store(true); }).join();
    };
    const bool hecho = contable ? GeneraContable(ctx, Todos, salida_, {2026, 3, 1}, {2026, 3, 31})
                                : GeneraCreditos(ctx, salida_, {2026, 3, 1}, {2026, 3, 31});
    EXPECT_FALSE(hecho);
    EXPECT_EQ(visto, kLineasPorAvance);
    EXPECT_EQ(ctx.lineas, kLineasPorAvance) << "stopped before the next record";
    EXPECT_EQ(Lee(salida_), "previo");
    EXPECT_TRUE(Temporales(datos_.ruta()).empty());
  }
  EXPECT_TRUE(guion_.avisos.empty());
}

TEST_F(Corrida, AbortadaDejaElArchivoAnterior) {
  Carga(3000, 2000);
  prueba::Escribe(salida_, "previo");
  guion_.siNo = {true};
  ContextoExportacion ctx = Contexto();
  EXPECT_FALSE(GeneraContable(ctx, Todos, salida_, {2026, 3, 1}, {2026, 3, 31}));
  ASSERT_EQ(guion_.avisos.size(), 1u);
  EXPECT_EQ(guion_.avisos[0].descripcion, "Uso no válido de Null");
  EXPECT_EQ(Lee(salida_), "previo");
  EXPECT_TRUE(Temporales(datos_.ruta()).empty());
}

// A failure that repeats for every record is asked once: the output folder
// is missing, Omitir to the open and to the first write, and the summary
// counts the records skipped.
TEST_F(Corrida, OmitirUnaVezPorFalla) {
  Carga(50);
  const std::string ruta = datos_.ruta() + "/no-existe/salida.txt";
  guion_.porDefecto = Respuesta::Ignorar;
  ContextoExportacion ctx = Contexto();
  EXPECT_TRUE(GeneraContable(ctx, Todos, ruta, {2026, 3, 1}, {2026, 3, 31}));
  ASSERT_EQ(guion_.avisos.size(), 2u);
  EXPECT_EQ(guion_.avisos[0].numero, 76);
  EXPECT_EQ(guion_.avisos[0].descripcion, "No se encontró la ruta de acceso: '" + ruta + "'");
  EXPECT_EQ(guion_.avisos[1].numero, 52);
  EXPECT_EQ(guion_.avisos[1].descripcion, "Nombre o número de archivo incorrecto: '" + ruta + "'");
  EXPECT_EQ(ctx.resumen.registros, 0);
  EXPECT_EQ(ctx.resumen.omitidos, 50);
  EXPECT_NE(TextoResumen(ctx.resumen, true).find(", 50 registros omitidos, "), std::string::npos);
  EXPECT_FALSE(fs::exists(datos_.ruta() + "/no-existe"));

  // A new run asks again.
  guion_.avisos.clear();
  ContextoExportacion otra = Contexto();
  EXPECT_TRUE(GeneraCreditos(otra, ruta, {2026, 3, 1}, {2026, 3, 31}));
  EXPECT_EQ(guion_.avisos.size(), 2u);
  EXPECT_EQ(otra.resumen.omitidos, 50);
}

// On Access files a range into the next year reads the first year's files;
// the summary says which year's movements were not read.
TEST_F(Corrida, AvisoDelAnioNoLeido) {
  Carga(3);
  ContextoExportacion ctx = Contexto();
  EXPECT_TRUE(GeneraContable(ctx, Todos, salida_, {2026, 12, 1}, {2027, 1, 31}));
  EXPECT_EQ(ctx.resumen.aviso, "no se leyeron los movimientos de 2027 (con archivos de Access solo se leen los de 2026)");
  fs::remove(salida_);
  EXPECT_TRUE(GeneraCreditos(ctx, salida_, {2026, 3, 1}, {2028, 1, 31}));
  EXPECT_EQ(ctx.resumen.aviso,
            "no se leyeron los movimientos de 2027 a 2028 (con archivos de Access solo se leen los de 2026)");
  fs::remove(salida_);
  EXPECT_TRUE(GeneraCreditos(ctx, salida_, {2026, 3, 1}, {2026, 12, 31}));
  EXPECT_EQ(ctx.resumen.aviso, "");
}

}  // namespace
}  // namespace velorina
