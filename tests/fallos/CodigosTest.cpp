// Codes, NITs and agency codes holding quotes, ";", "--" and non-ASCII text
// are values, never SQL: they select, look up and export like any other,
// through both providers.
#include <gtest/gtest.h>

#include "Comun.h"
#include "platform/Texto.h"
#include "InterlocutorGuion.h"

namespace velorina::fallos {
namespace {

// Each code mixes a quote, ";" and "--", which would end or cut a statement if pasted into SQL
// text.
const std::string kCliente = "C'1;--ñ";  // 7 characters
const std::string kNit = "9'0;--";
const std::string kZona = "Z'1;--";
const std::string kSubzona = "S;1 '--";

prueba::Fixtura Raros() {
  prueba::Fixtura f;
  f.anio = kDia.anio;
  // kCliente lies in kZona and kSubzona, and C2 lies outside both, so each zone filter keeps one
  // line.
  f.tablas.push_back({"NIT", {{kCliente, "Cliente raro", 1, kZona, kSubzona}, {"C2", "Otro", 1, "Z2", "S2"}}});
  // Agency rows pair each odd code with the NIT or client it is looked up with. The names are
  // longer than their output fields, so the test also shows truncation.
  f.tablas.push_back({"AGENCIAS", {{"A'1", kNit, "Ñoño'xyz"}, {"A;--", kCliente, "Ñ'a;--xyz"}}});
  f.tablas.push_back({"MOVIMIENTO",
                      {Movimiento("REC", 1, "1", "Recibo con comillas 'así'", kNit, "A'1"),
                       Movimiento("REC", 2, "2", "Recibo de otra zona", kNit, "A'1")}});
  // Receipt 1 belongs to kCliente and receipt 2 to C2, which decides which contable line each
  // filter keeps.
  f.tablas.push_back({"RECIBOS", {{1, "REC", "01", kCliente}, {2, "REC", "01", "C2"}}});
  f.tablas.push_back({"FACTURAS",
                      {{"FCR", 1, "01", kDia, kCliente, "A;--", Moneda{1000000}},
                       {"FCR", 2, "01", kDia, "C2", "N", Moneda{2000000}}}});
  f.tablas.push_back({"INFDOC", {{"FCR", 1, "01", 0}, {"FCR", 2, "01", 0}}});
  return f;
}

// Positions are 1-based, as in a fixed-width layout: Campo(l, 41, 40) is characters 41 to 80.
std::string Campo(const std::string& linea, int pos, int ancho) { return linea.substr(pos - 1, ancho); }

void Comprueba(const MdMovi& cfg, const std::string& dir) {
  Conexion par;
  AbreCnnPar(par, cfg);
  struct Filtro {
    const char* nombre;
    FiltroZona filtro;
    std::size_t lineas;
  };
  // The first filter has no zone and keeps 2 lines. The second ticks the zone with kZona and the
  // third the sub-zone with kSubzona, and each keeps only kCliente's line.
  for (const Filtro& f : {Filtro{"sin zona", {}, 2}, Filtro{"zona", {true, kZona, false, ""}, 1},
                          Filtro{"sub-zona", {false, "", true, kSubzona}, 1}}) {
    SCOPED_TRACE(f.nombre);
    InterlocutorGuion io;
    std::string contable = dir + "/contable.txt", creditos = dir + "/creditos.txt";
    // Each filter pass writes the same two paths again, so overwrite questions must be answered
    // yes.
    io.siPorDefecto = true;
    ASSERT_TRUE(Contable(cfg, par, io, contable, RecibosDeCaja, f.filtro)) << Texto(io.avisos);
    ASSERT_TRUE(Creditos(cfg, par, io, creditos, f.filtro)) << Texto(io.avisos);
    EXPECT_TRUE(io.avisos.empty()) << Texto(io.avisos);

    auto c = Lineas(Lee(contable));
    ASSERT_EQ(c.size(), f.lineas);
    EXPECT_EQ(c[0].size(), 120u);
    // The description is 25 characters, padded with 15 spaces to its 40.
    EXPECT_EQ(Campo(c[0], 41, 40), ACp1252("Recibo con comillas 'así'") + std::string(15, ' '));
    // The NIT is zero-filled on the left to 11 characters: 6 characters plus 5 zeros.
    EXPECT_EQ(Campo(c[0], 81, 11), "00000" + kNit);
    EXPECT_EQ(Campo(c[0], 111, 4), "0A'1");
    // The agency name is cut to 6 characters, leaving the quote inside the field.
    EXPECT_EQ(Campo(c[0], 115, 6), ACp1252("Ñoño'x"));

    auto r = Lineas(Lee(creditos));
    ASSERT_EQ(r.size(), f.lineas);
    EXPECT_EQ(r[0].size(), 61u);
    // kCliente has 7 characters, so 4 zeros fill the 11-character field.
    EXPECT_EQ(Campo(r[0], 18, 11), ACp1252("0000" + kCliente));
    EXPECT_EQ(Campo(r[0], 29, 5), "0A;--");
    EXPECT_EQ(Campo(r[0], 34, 7), ACp1252("Ñ'a;--x"));
  }
}

TEST(Codigos, ArchivosDeDatos) {
  prueba::DirTemporal dir{"fallos-codigos"};
  // The same fixture goes through the SQLite data files here and through the server loaded by
  // CargaPostgres below.
  Comprueba(prueba::CreaDatosSqlite(Raros(), dir.ruta()), dir.ruta());
}

TEST(Codigos, Servidor) {
  VELORINA_EXIGE_PG();
  prueba::DirTemporal dir{"fallos-codigos-pg"};
  Comprueba(prueba::CargaPostgres(Raros(), "codigos"), dir.ruta());
}

}  // namespace
}  // namespace velorina::fallos
