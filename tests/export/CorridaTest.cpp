// One run as a whole: the summary it leaves, how it ended, a cancelled or
// aborted run that leaves the old file as it was, Omitir where the run could
// not go on, and a folder that takes no new file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <deque>
#include <vector>

#include "Fixtura.h"
#include "export/Exportadores.h"
#include "platform/Texto.h"
#include "platform/db/Conexion.h"
#include "InterlocutorGuion.h"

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

class UnaCorrida : public ::testing::Test {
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
TEST_F(UnaCorrida, ResumenConLosImportesDelArchivo) {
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
  EXPECT_EQ(ctx.resumen.desenlace, Desenlace::Escrito);
  EXPECT_EQ(TextoDesenlace(ctx.resumen, true), texto);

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
       "Archivo de Contabilidad: 886.302 registros, débitos 1.234.567.890,1200, créditos 1.234.567.890,1200, 3,4 s — "
       "/ruta/archivo.txt"},
      {"descuadre", {"/r/c.txt", 1, 0, M("100"), M("99.5"), false, 0.04, ""}, true,
       "Archivo de Contabilidad: 1 registro, débitos 100,0000, créditos 99,5000, descuadre de 0,5000, 0,0 s — /r/c.txt"},
      {"cuatro decimales y negativo", {"/r/c.txt", 12, 0, M("-1000.1234"), M("0.001"), false, 61.25, ""}, true,
       "Archivo de Contabilidad: 12 registros, débitos -1.000,1234, créditos 0,0010, descuadre de 1.000,1244, 61,2 s "
       "— /r/c.txt"},
      {"omitidos y aviso", {"/r/c.txt", 0, 1000, M("0"), M("0"), false, 1, "no se leyeron los movimientos de 2027"}, true,
       "Archivo de Contabilidad: 0 registros, débitos 0,0000, créditos 0,0000, 1.000 registros omitidos, no se leyeron los "
       "movimientos de 2027, 1,0 s — /r/c.txt"},
      {"créditos", {"/r/cr.txt", 3, 1, M("1500"), M("0"), false, 0.25, ""}, false,
       "Archivo de Créditos: 3 registros, total neto 1.500,0000, 1 registro omitido, 0,2 s — /r/cr.txt"},
      {"fuera de rango", {"/r/c.txt", 2, 0, M("1"), M("1"), true, 0, ""}, true,
       "Archivo de Contabilidad: 2 registros, totales fuera del rango de la moneda, 0,0 s — /r/c.txt"},
  };
  for (const auto& c : casos) EXPECT_EQ(TextoResumen(c.r, c.contable), c.texto) << c.nombre;
}

// Cancelled from another thread mid-run, or aborted at a prompt after the
// file was opened: the old file as it was, and no temporary file left.
TEST_F(UnaCorrida, CanceladaDejaElArchivoAnterior) {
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
    EXPECT_EQ(ctx.resumen.desenlace, Desenlace::Cancelado);
    EXPECT_EQ(TextoDesenlace(ctx.resumen, contable), "Exportación cancelada.");
  }
  EXPECT_TRUE(guion_.avisos.empty());
}

TEST_F(UnaCorrida, AbortadaDejaElArchivoAnterior) {
  Carga(3000, 2000);
  prueba::Escribe(salida_, "previo");
  guion_.siNo = {true};
  ContextoExportacion ctx = Contexto();
  EXPECT_FALSE(GeneraContable(ctx, Todos, salida_, {2026, 3, 1}, {2026, 3, 31}));
  ASSERT_EQ(guion_.avisos.size(), 1u);
  EXPECT_EQ(guion_.avisos[0].descripcion, "Uso no válido de Null");
  EXPECT_EQ(Lee(salida_), "previo");
  EXPECT_TRUE(Temporales(datos_.ruta()).empty());
  EXPECT_EQ(ctx.resumen.desenlace, Desenlace::Anulado);
  EXPECT_EQ(TextoDesenlace(ctx.resumen, true), "Exportación anulada.");
}

// Omitir to the open of the output (its folder is missing): the run cannot
// write anything, so it ends there, not written, after that one prompt; it
// never reports records for a file that does not exist. A new run asks again.
TEST_F(UnaCorrida, OmitirAlAbrirNoEscribe) {
  Carga(50);
  const std::string ruta = datos_.ruta() + "/no-existe/salida.txt";
  guion_.porDefecto = Respuesta::Ignorar;
  for (bool contable : {true, false}) {
    SCOPED_TRACE(contable ? "contable" : "créditos");
    guion_.avisos.clear();
    ContextoExportacion ctx = Contexto();
    EXPECT_FALSE(contable ? GeneraContable(ctx, Todos, ruta, {2026, 3, 1}, {2026, 3, 31})
                          : GeneraCreditos(ctx, ruta, {2026, 3, 1}, {2026, 3, 31}));
    ASSERT_EQ(guion_.avisos.size(), 1u);
    EXPECT_EQ(guion_.avisos[0].numero, 76);
    EXPECT_EQ(guion_.avisos[0].descripcion, "No se encontró la ruta de acceso: '" + ruta + "'");
    EXPECT_EQ(ctx.resumen.desenlace, Desenlace::NoEscrito);
    EXPECT_EQ(TextoDesenlace(ctx.resumen, contable), "No se escribió el archivo — " + ruta);
    EXPECT_FALSE(fs::exists(datos_.ruta() + "/no-existe"));
  }
}

// Omitir to putting the file in place (the path became a folder while the
// run wrote): not written, the temporary file removed, the folder as it is.
TEST_F(UnaCorrida, OmitirAlPonerloEnSuLugarNoEscribe) {
  Carga(3000);
  guion_.porDefecto = Respuesta::Ignorar;
  ContextoExportacion ctx = Contexto();
  ctx.avance = [&](long n) {
    if (n != kLineasPorAvance) return;
    fs::create_directories(salida_ + "/dentro");
  };
  EXPECT_FALSE(GeneraCreditos(ctx, salida_, {2026, 3, 1}, {2026, 3, 31}));
  ASSERT_EQ(guion_.avisos.size(), 1u);
  EXPECT_TRUE(guion_.avisos[0].descripcion.ends_with(": '" + salida_ + "'")) << guion_.avisos[0].descripcion;
  EXPECT_EQ(ctx.resumen.desenlace, Desenlace::NoEscrito);
  EXPECT_TRUE(fs::is_directory(salida_ + "/dentro"));
  EXPECT_TRUE(Temporales(datos_.ruta()).empty());
  EXPECT_EQ(TextoDesenlace(ctx.resumen, false), "No se escribió el archivo — " + salida_);
}

// The four outcomes, each with the line both front ends show: only a
// written file has a count and totals.
TEST(Resumen, Desenlace) {
  struct Caso {
    Desenlace d;
    bool existia, intacto;
    const char* texto;
  };
  const Caso casos[] = {
      {Desenlace::Cancelado, true, true, "Exportación cancelada."},
      {Desenlace::Cancelado, true, false, "Exportación cancelada; el archivo quedó incompleto — /r/c.txt"},
      {Desenlace::Anulado, false, true, "Exportación anulada."},
      {Desenlace::Anulado, true, false, "Exportación anulada; el archivo quedó incompleto — /r/c.txt"},
      {Desenlace::NoEscrito, true, true, "No se escribió el archivo; el anterior quedó como estaba — /r/c.txt"},
      {Desenlace::NoEscrito, false, true, "No se escribió el archivo — /r/c.txt"},
      {Desenlace::NoEscrito, true, false, "No se escribió el archivo entero; quedó incompleto — /r/c.txt"},
  };
  for (const Caso& c : casos) {
    Resumen r{"/r/c.txt", 53269, 0, Moneda::Entera(7), {}, false, 21, ""};
    r.desenlace = c.d;
    r.existia = c.existia;
    r.intacto = c.intacto;
    EXPECT_EQ(TextoDesenlace(r, false), c.texto);
  }
  Resumen r{"/r/cr.txt", 3, 0, Moneda::Entera(1500), {}, false, 0.25, ""};
  r.desenlace = Desenlace::Escrito;
  r.espera = 12.04;
  EXPECT_EQ(TextoDesenlace(r, false), "Archivo de Créditos: 3 registros, total neto 1.500,0000, 0,2 s (12,0 s de espera) — /r/cr.txt");
}

// The summary's time is the export's own: the time the replace question
// waited for its answer is kept apart.
TEST_F(UnaCorrida, ElTiempoNoCuentaLaEspera) {
  Carga(10);
  prueba::Escribe(salida_, "previo");
  struct Lento : InterlocutorGuion {
    bool PreguntaSiNo(const std::string& t, const std::string& x) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      InterlocutorGuion::PreguntaSiNo(t, x);
      return true;
    }
  } lento;
  ContextoExportacion ctx{cfg_, CnnPar_, {}, lento};
  const auto inicio = std::chrono::steady_clock::now();
  ASSERT_TRUE(GeneraCreditos(ctx, salida_, {2026, 3, 1}, {2026, 3, 31}));
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  EXPECT_GE(ctx.resumen.espera, 0.4);
  EXPECT_LE(ctx.resumen.segundos, total - 0.4);
  EXPECT_NE(TextoResumen(ctx.resumen, false).find(" de espera) — "), std::string::npos);
}

// Jet files as an accounting package leaves them, with an agency on every
// line so that the look-ups run; `dano` then spoils one of them.
struct Dano {
  const char* nombre;
  const char* archivo;  // in the data directory
  const char* tabla;    // renamed in its catalog; none: bytes added at the end
  bool contable, creditos;  // the exports that read it
};

void Dana(const std::string& dir, const Dano& d) {
  const std::string ruta = dir + "/" + d.archivo;
  std::string bytes = prueba::Lee(ruta);
  if (!d.tabla) {
    prueba::Escribe(ruta, bytes + "basura");  // its length no longer a whole number of pages
    return;
  }
  std::string nombre;
  for (const char* c = d.tabla; *c; ++c) nombre += std::string(1, *c) + '\0';  // the catalog's UCS-2
  const std::size_t en = bytes.find(nombre);
  ASSERT_NE(en, std::string::npos) << d.tabla;
  bytes[en + nombre.size() - 2] = 'X';
  prueba::Escribe(ruta, bytes);
}

// Omitir to every prompt on a damaged file or a missing table, for both
// exports: the run ends after a few prompts (never asking round the same
// row), not written, the old file as it was and no temporary file left.
TEST(CorridaDanada, OmitirATodoTerminaSinEscribir) {
  const Dano danos[] = {
      {"contabilidad dañada", "dbcon26.mdb", nullptr, true, false},
      {"movimientos dañados", "dbmov26.mdb", nullptr, false, true},
      {"parámetros dañados", "dbpar.mdb", nullptr, true, true},
      {"falta MOVIMIENTO", "dbcon26.mdb", "MOVIMIENTO", true, false},
      {"falta FACTURAS", "dbmov26.mdb", "FACTURAS", false, true},
      {"falta AGENCIAS", "dbpar.mdb", "AGENCIAS", true, true},
  };
  for (const Dano& d : danos) {
    for (bool contable : {true, false}) {
      if (!(contable ? d.contable : d.creditos)) continue;
      SCOPED_TRACE(std::string(d.nombre) + (contable ? ", contable" : ", créditos"));
      prueba::DirTemporal dir{"corrida-danada"};
      prueba::Fixtura f;
      std::vector<std::vector<Valor>> movimientos, facturas, infdoc;
      for (int i = 1; i <= 30; ++i) {
        movimientos.push_back({"RC", i, "01", Fecha{2026, 3, 2}, "110505", "500", "Recibo", "800100200", Mo("1"), Mo("0"),
                               "REC", "01", "01"});
        facturas.push_back({"FCR", i, "01", Fecha{2026, 3, 2}, "800100200", "01", Mo("3")});
        infdoc.push_back({"FCR", i, "01", 0});
      }
      f.tablas = {{"NIT", {{"800100200", "Cliente", 1, "01", "011"}}},
                  {"AGENCIAS", {{"01", "800100200", "Centro"}}},
                  {"MOVIMIENTO", movimientos},
                  {"FACTURAS", facturas},
                  {"INFDOC", infdoc}};
      MdMovi cfg = prueba::CreaDatosJet(f, dir.ruta());
      Dana(dir.ruta(), d);
      const std::string salida = dir.ruta() + "/salida.txt";
      prueba::Escribe(salida, "previo");
      // The window's connection, as its activation leaves it after Omitir.
      Conexion par;
      try {
        par.Open(ArmaConexion(cfg, "dbpar.mdb"));
      } catch (const ErrorEjecucion&) {
      }
      InterlocutorGuion io;
      io.respuestas.assign(40, Respuesta::Ignorar);  // then Abort: a run that would not end
      io.siPorDefecto = true;
      ContextoExportacion ctx{cfg, par, {}, io};
      EXPECT_FALSE(contable ? GeneraContable(ctx, Todos, salida, {2026, 3, 1}, {2026, 3, 31})
                            : GeneraCreditos(ctx, salida, {2026, 3, 1}, {2026, 3, 31}));
      std::string avisos;
      for (const auto& a : io.avisos) avisos += std::to_string(a.numero) + " " + a.descripcion + "\n";
      EXPECT_EQ(io.avisos.size(), 1u) << avisos;
      EXPECT_EQ(ctx.resumen.desenlace, Desenlace::NoEscrito) << avisos;
      EXPECT_EQ(TextoDesenlace(ctx.resumen, contable),
                "No se escribió el archivo; el anterior quedó como estaba — " + salida);
      EXPECT_EQ(prueba::Lee(salida), "previo");
      EXPECT_TRUE(Temporales(dir.ruta()).empty());
    }
  }
}

// Temporary files of `nombre` left in the system's temporary folder.
std::vector<std::string> TemporalesEnTmp(const std::string& nombre) {
  std::vector<std::string> r;
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path())) {
    const std::string n = e.path().filename().string();
    if (n.rfind("." + nombre + ".", 0) == 0 && n.ends_with(".parcial")) r.push_back(n);
  }
  return r;
}

// A folder that takes no new file, its file writable: the lines go to the
// system's temporary folder and are copied over the file only at the end.
// Cancelled mid-run or aborted, the file is as it was; with no temporary
// folder either, the run asks before writing in place and, without a Yes,
// leaves it as it was. Run as another user: root passes over permissions.
TEST_F(UnaCorrida, CarpetaQueNoAdmiteArchivosNuevos) {
  Carga(3000);
  const std::string referencia = datos_.ruta() + "/referencia.txt";
  {
    ContextoExportacion ctx = Contexto();
    ASSERT_TRUE(GeneraContable(ctx, Todos, referencia, {2026, 3, 1}, {2026, 3, 31}));
  }
  const std::string carpeta = datos_.ruta() + "/cerrada", ruta = carpeta + "/salida.txt";
  fs::create_directory(carpeta);
  prueba::Escribe(ruta, "previo");
  ::chmod(ruta.c_str(), 0666);
  ::chmod(carpeta.c_str(), 0555);
  struct stat antes;
  ASSERT_EQ(::stat(ruta.c_str(), &antes), 0);
  // One run in a child process as nobody; its outcome, and what it asked.
  auto corre = [&](const char* tmpdir, std::deque<bool> siNo, bool cancela, std::function<int(const InterlocutorGuion&, const Resumen&)> mira) {
    return prueba::EnProcesoHijo([&] {
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 10;
      if (tmpdir) ::setenv("TMPDIR", tmpdir, 1);
      Conexion par;
      par.Open(ArmaConexion(cfg_, "dbpar.mdb"));
      InterlocutorGuion io;
      io.siNo = std::move(siNo);
      std::atomic<bool> cancelar{false};
      ContextoExportacion ctx{cfg_, par, {}, io};
      ctx.cancelar = &cancelar;
      if (cancela) ctx.avance = [&](long) { cancelar.store(true); };
      GeneraContable(ctx, Todos, ruta, {2026, 3, 1}, {2026, 3, 31});
      return mira(io, ctx.resumen);
    });
  };
  // Cancelled mid-run: the file as it was, nothing left in $TMPDIR.
  EXPECT_EQ(corre(nullptr, {true}, true, [&](const InterlocutorGuion&, const Resumen& r) {
              return r.desenlace == Desenlace::Cancelado && r.intacto && prueba::Lee(ruta) == "previo" ? 0 : 20;
            }),
            0);
  EXPECT_EQ(prueba::Lee(ruta), "previo");
  EXPECT_TRUE(TemporalesEnTmp("salida.txt").empty());
  // No temporary folder: asked; No leaves it as it was.
  EXPECT_EQ(corre("/no/existe", {true, false}, false, [&](const InterlocutorGuion& io, const Resumen& r) {
              if (io.preguntas.size() != 2) return 21;
              if (io.preguntas[1].texto != "El archivo '" + ruta +
                                               "' solo puede escribirse en su lugar: si la exportación no termina, "
                                               "quedará incompleto.\r\n ¿ Desea reemplazarlo sin copia de seguridad ?")
                return 22;
              return r.desenlace == Desenlace::Cancelado && r.sinCopia && r.intacto ? 0 : 23;
            }),
            0);
  EXPECT_EQ(prueba::Lee(ruta), "previo");
  // Through $TMPDIR to the end: the whole file, in the same file (its mode kept).
  EXPECT_EQ(corre(nullptr, {true}, false, [&](const InterlocutorGuion& io, const Resumen& r) {
              return r.desenlace == Desenlace::Escrito && io.preguntas.size() == 1 ? 0 : 24;
            }),
            0);
  EXPECT_EQ(prueba::Lee(ruta), prueba::Lee(referencia));
  struct stat despues;
  ASSERT_EQ(::stat(ruta.c_str(), &despues), 0);
  EXPECT_EQ(despues.st_ino, antes.st_ino);
  EXPECT_EQ(despues.st_mode, antes.st_mode);
  EXPECT_TRUE(TemporalesEnTmp("salida.txt").empty());
  // No temporary folder and Yes: written in place.
  prueba::Escribe(ruta, "previo");
  EXPECT_EQ(corre("/no/existe", {true, true}, false, [&](const InterlocutorGuion&, const Resumen& r) {
              return r.desenlace == Desenlace::Escrito ? 0 : 25;
            }),
            0);
  EXPECT_EQ(prueba::Lee(ruta), prueba::Lee(referencia));
  ::chmod(carpeta.c_str(), 0755);
  EXPECT_TRUE(Temporales(carpeta).empty());
}

// On Access files a range into the next year reads the first year's files;
// the summary says which year's movements were not read.
TEST_F(UnaCorrida, AvisoDelAnioNoLeido) {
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
