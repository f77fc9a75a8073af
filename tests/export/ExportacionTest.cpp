// The run both front ends start: the checks in the windows' order, the
// parameters database opened by the run or lent by a window, a zone code the
// lists do not hold, and the same file as the engine writes by itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Fixtura.h"
#include "InterlocutorGuion.h"
#include "export/Exportacion.h"
#include "export/Exportadores.h"
#include "platform/Texto.h"

namespace velorina {
namespace {

using prueba::Lee;

// Tests the export run that both front ends start, against a small SQLite data set built by this
// function: one zone, one sub-zone, one client, a two-row receipt and one credit invoice.
// ChecaExportacion is checked alone for which field it blames first. Exportacion is then opened
// with its own parameters connection or a lent one and must write the same bytes as GeneraContable
// writes directly. Other tests check that a history folder that cannot be created costs one extra
// summary line and never the file, and that zone or sub-zone codes missing from their tables are
// reported.
prueba::Fixtura Datos() {
  prueba::Fixtura f;
  // One debit and one credit of 100.25 on the same receipt, so the movement is balanced and yields
  // the two exported lines counted below.
  const Valor cien(*LeeMoneda("100.25")), cero(*LeeMoneda("0"));
  f.tablas = {{"ZONAS", {{"01", "Centro"}}},
              {"SUBZONAS", {{"011", "Centro norte", "01"}}},
              {"NIT", {{"800100200", "Cliente", 1, "01", "011"}}},
              {"MOVIMIENTO",
               {{"RC", 1, "01", Fecha{2026, 3, 2}, "110505", "500", "Recibo", "800100200", cien, cero, "REC", "01", "N"},
                {"RC", 1, "01", Fecha{2026, 3, 2}, "130505", "500", "Recibo", "800100200", cero, cien, "REC", "01", "N"}}},
              {"FACTURAS", {{"FCR", 7, "01", Fecha{2026, 3, 9}, "800100200", "N", cien}}},
              {"INFDOC", {{"FCR", 7, "01", 0}}}};
  return f;
}

TEST(Exportacion, ChecasEnElOrdenDeLasVentanas) {
  const std::optional<Fecha> marzo1 = Fecha{2026, 3, 1}, marzo31 = Fecha{2026, 3, 31};
  // A zone flag with a code of only spaces counts as blank, like an enabled sub-zone with an empty
  // code.
  const FiltroZona sinZona, zonaEnBlanco{true, "  ", false, ""}, subzonaEnBlanco{false, "", true, ""};
  struct Caso {
    std::optional<Fecha> desde, hasta;
    FiltroZona filtro;
    std::optional<CampoExportacion> campo;
  };
  // Only the first case passes. A missing date is blamed even when the zone is also blank, and a
  // range whose start is after its end blames Desde.
  const std::vector<Caso> casos = {
      {marzo1, marzo31, sinZona, std::nullopt},
      {std::nullopt, marzo31, zonaEnBlanco, CampoExportacion::Desde},  // the dates before the zones
      {marzo1, std::nullopt, zonaEnBlanco, CampoExportacion::Hasta},
      {marzo31, marzo1, sinZona, CampoExportacion::Desde},
      {marzo1, marzo31, zonaEnBlanco, CampoExportacion::Zona},
      {marzo1, marzo31, subzonaEnBlanco, CampoExportacion::Subzona},
  };
  for (const Caso& c : casos) {
    const auto r = ChecaExportacion(c.desde, c.hasta, c.filtro);
    ASSERT_EQ(r.has_value(), c.campo.has_value());
    if (r) {
      EXPECT_EQ(r->campo, *c.campo);
      EXPECT_FALSE(r->mensaje.empty());
    }
  }
}

class ExportacionSqlite : public ::testing::Test {
 protected:
  void SetUp() override { cfg_ = prueba::CreaDatosSqlite(Datos(), datos_.ruta()); }
  Pedido Contable(const std::string& nombre, FiltroZona filtro = {}) {
    Pedido p;
    p.tipo = 4;
    p.ruta = datos_.ruta() + "/" + nombre;
    p.desde = {2026, 3, 1};
    p.hasta = {2026, 3, 31};
    p.filtro = std::move(filtro);
    return p;
  }

  // The folder name holds a space and an ñ, so every output and history path carries non-ASCII
  // text.
  prueba::DirTemporal datos_{"exportación año"};
  MdMovi cfg_;
  InterlocutorGuion guion_;
};

// Its own parameters connection or a window's: the same file as the engine
// writes by itself, and its own connection closed after the run.
TEST_F(ExportacionSqlite, PropiaOPrestadaElMismoArchivo) {
  Conexion CnnPar;
  CnnPar.Open(CadenaParametros(cfg_));
  ContextoExportacion ctx{cfg_, CnnPar, {}, guion_};
  const Pedido directo = Contable("directo.txt");
  // The reference file, written by the engine without Exportacion.
  ASSERT_TRUE(GeneraContable(ctx, *directo.tipo, directo.ruta, directo.desde, directo.hasta));

  Guardia g(guion_);
  Enganches enganches{guion_};
  for (bool prestada : {false, true}) {
    const Pedido p = Contable(prestada ? "prestada.txt" : "propia.txt");
    Exportacion e(cfg_, p);
    // With nullptr the run opens its own parameters connection and closes it after Ejecuta. A lent
    // one stays open, which the check on CnnPar().Abierta() below shows.
    e.Abre(g, prestada ? &CnnPar : nullptr);
    const Resultado& r = e.Ejecuta(enganches);
    EXPECT_TRUE(r.escrito);
    EXPECT_EQ(r.lineas, 2);
    EXPECT_EQ(r.resumen.desenlace, Desenlace::Escrito);
    EXPECT_EQ(Lee(p.ruta), Lee(directo.ruta));
    EXPECT_EQ(e.CnnPar().Abierta(), prestada);
  }
  // Neither run raised a prompt or asked a question.
  EXPECT_TRUE(guion_.avisos.empty());
  EXPECT_TRUE(guion_.preguntas.empty());
}

// The file written is noted in the history; a history that cannot be
// written costs one line after the summary, never the export.
TEST_F(ExportacionSqlite, ElHistorialNuncaCuestaLaExportacion) {
#ifdef _WIN32
  const char* variable = "LOCALAPPDATA";
#else
  const char* variable = "XDG_DATA_HOME";
#endif
  const char* antes = std::getenv(variable);
  const std::string previo = antes ? antes : "";
  // Restores the variable on scope exit, even when an ASSERT returns early, so later tests see the
  // environment as it was.
  struct Repone {
    const char* variable;
    bool habia;
    std::string valor;
    ~Repone() {
      if (habia) setenv(variable, valor.c_str(), 1);
      else unsetenv(variable);
    }
  } repone{variable, antes != nullptr, previo};
  Guardia g(guion_);
  Enganches enganches{guion_};
  struct Caso {
    std::string carpeta;
    bool anotada;
  };
  // A file where the folder should be: no history there.
  const std::string estorbo = datos_.ruta() + "/un archivo, no una carpeta";
  prueba::Escribe(estorbo, "x");
  // The second case puts the data folder under a regular file, so the history cannot be created
  // there, yet the export must still be written.
  for (const Caso& c : {Caso{datos_.ruta() + "/datos de Núñez", true}, Caso{estorbo + "/debajo", false}}) {
    setenv(variable, c.carpeta.c_str(), 1);
    const Pedido p = Contable(c.anotada ? "anotada.txt" : "sin anotar.txt");
    Exportacion e(cfg_, p);
    e.Abre(g);
    const Resultado& r = e.Ejecuta(enganches);
    EXPECT_TRUE(r.escrito);
    // Two lines of 122 bytes each, 244 in all, in both cases.
    EXPECT_EQ(Lee(p.ruta).size(), 2u * 122);
    EXPECT_EQ(r.historial.empty(), c.anotada) << r.historial;
    const std::vector<std::string> mas = LineasAdicionales(r);
    if (c.anotada) {
      EXPECT_TRUE(mas.empty());
      // Mid-March to April overlaps the 1–31 March run just noted, while April alone does not. A
      // missing type (credits) never matches the accounting history.
      EXPECT_EQ(YaExportado(p.tipo, {2026, 3, 15}, {2026, 4, 30}).rfind("Ya exportado: 01/03/2026–31/03/2026 el ", 0),
                0u);
      EXPECT_EQ(YaExportado(p.tipo, {2026, 4, 1}, {2026, 4, 30}), "");
      EXPECT_EQ(YaExportado(std::nullopt, {2026, 3, 1}, {2026, 3, 31}), "");  // credits: another kind
    } else {
      ASSERT_EQ(mas.size(), 1u);
      EXPECT_EQ(mas[0].rfind("No se pudo anotar la exportación en el historial: ", 0), 0u) << mas[0];
    }
  }
}

TEST_F(ExportacionSqlite, CodigoQueLasListasNoTienen) {
  Guardia g(guion_);
  struct Caso {
    FiltroZona filtro;
    std::optional<std::string> mensaje;
  };
  // Codes are trimmed before lookup, so " 01 " finds zone 01. An unknown code yields a message
  // naming its table.
  const std::vector<Caso> casos = {
      {{true, "01", false, ""}, std::nullopt},
      {{true, " 01 ", true, "011"}, std::nullopt},
      {{true, "99", false, ""}, "la zona '99' no está en ZONAS"},
      {{false, "", true, "999"}, "la sub-zona '999' no está en SUBZONAS"},
  };
  for (const Caso& c : casos) {
    Exportacion e(cfg_, Contable("zona.txt", c.filtro));
    e.Abre(g);
    EXPECT_EQ(e.CodigoDesconocido(g), c.mensaje) << c.filtro.codZona << "/" << c.filtro.codSubzona;
  }
}

}  // namespace
}  // namespace velorina
