// The run's memory of NIT and AGENCIAS answers exactly as the per-row query
// would, in both engines, including keys that differ only in case, blanks or
// leading zeros.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixtura.h"
#include "export/Busquedas.h"
#include "platform/Texto.h"
#include "InterlocutorGuion.h"

namespace velorina {
namespace {

using motor::TablaMemoria;

prueba::Fixtura Parametros() {
  prueba::Fixtura f;
  f.tablas = {
      {"AGENCIAS",
       {{"01", "900", "Uno"},
        {"1", "900", "Dos"},
        {"AB", "900", "Tres"},
        {"7", "800 ", "Cuatro"},
        {"8", "800", Valor(Nulo{})},
        {Valor(Nulo{}), "800", "Sin código"}}},
      {"NIT",
       {{"100", "Zona uno", 1, "01", "011"},
        {"200", "Cero", 0, "02", "021"},
        {"300", "Nulo", Valor(Nulo{}), "02", "021"},
        {"400 ", "Con blanco", 1, "01", "011"},
        {"500", "Sub", 1, "03", "021"}}},
  };
  return f;
}

enum class Motor { Jet, Jet3, Sqlite, Postgres };

class Memoria : public ::testing::TestWithParam<Motor> {
 protected:
  void SetUp() override {
    if (GetParam() == Motor::Postgres) {
      VELORINA_EXIGE_PG();
      cfg_ = prueba::CargaPostgres(Parametros(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
    } else {
      cfg_ = GetParam() == Motor::Jet    ? prueba::CreaDatosJet(Parametros(), dir_.ruta())
             : GetParam() == Motor::Jet3 ? prueba::CreaDatosJet3(Parametros(), dir_.ruta())
                                         : prueba::CreaDatosSqlite(Parametros(), dir_.ruta());
    }
    cnn_.Open(ArmaConexion(cfg_, EsJet(cfg_) ? "dbpar.mdb" : "dbpar"));
  }

  prueba::DirTemporal dir_{"memoria"};
  MdMovi cfg_;
  Conexion cnn_;
};

// AGE_NOM of the first row of the real query, as the engine would read it.
std::string ConsultaAgencia(Conexion& cnn, const std::string& cod, const std::string& nit, int& errores) {
  Recordset rs;
  rs.Open("SELECT AGE_NOM FROM AGENCIAS WHERE AGE_COD=? AND AGE_NIT=?", cnn, {Valor(cod), Valor(nit)});
  if (rs.RecordCount() == 0) return "";
  const Valor& v = rs.Campo("AGE_NOM");
  if (v.EsNulo()) ++errores;
  return TextoONulo(v);
}

// The engine's agency look-ups against the real query, twice (the second
// time from memory), keys in other case and with blanks among them.
void AgenciasComoLaConsulta(Conexion& cnn) {
  InterlocutorGuion guion;
  guion.porDefecto = Respuesta::Ignorar;
  Guardia g(guion);
  motor::Agencias agencias(cnn);
  const std::vector<std::pair<std::string, std::string>> claves = {
      {"01", "900"}, {"1", "900"},  {"001", "900"}, {"AB", "900"}, {"ab", "900"}, {"AB ", "900"},
      {"aB", "900"}, {"7", "800"},  {"7", "800 "},  {"9", "900"},  {"8", "800"},  {"", "800"},
      {"7", "800 "}, {"ñ", "800"}};
  int erroresConsulta = 0;
  for (int vuelta = 0; vuelta < 2; ++vuelta)
    for (const auto& [cod, nit] : claves) {
      SCOPED_TRACE(cod + "/" + nit);
      std::string nombre;
      agencias.Nombre(g, cod, nit, nombre);
      EXPECT_EQ(nombre, ConsultaAgencia(cnn, cod, nit, erroresConsulta));
    }
  // A Null AGE_NOM reaches the prompt as 94, like the query's read; it is
  // not kept, so the second pass meets it again, and is then skipped as the
  // same failure at the same step (the table's read or the query's).
  EXPECT_GT(erroresConsulta, 0);
  EXPECT_GE(guion.avisos.size(), 1u);
  EXPECT_LE(guion.avisos.size(), 2u);
  for (const auto& a : guion.avisos) EXPECT_EQ(a.numero, 94);
}

TEST_P(Memoria, AgenciasComoLaConsulta) { AgenciasComoLaConsulta(cnn_); }

// A server whose key columns set case aside (a nondeterministic collation):
// the table keeps its keys under those rules and still answers as the query.
TEST(MemoriaServidor, AgenciasSinMayusculasComoLaConsulta) {
  VELORINA_EXIGE_PG();
  prueba::Fixtura f = Parametros();
  f.tablas[0].filas.push_back({"cd", "900", "Minúsculas"});
  f.sql = {{prueba::BaseDatos::Par,
            "CREATE COLLATION SIN_MAYUS (provider = icu, locale = 'und-u-ks-level2', deterministic = false);"
            "ALTER TABLE AGENCIAS ALTER COLUMN AGE_COD TYPE VARCHAR(10) COLLATE SIN_MAYUS, "
            "ALTER COLUMN AGE_NIT TYPE VARCHAR(20) COLLATE SIN_MAYUS"}};
  const MdMovi cfg = prueba::CargaPostgres(f, "sin_mayusculas");
  Conexion cnn;
  cnn.Open(ArmaConexion(cfg, "dbpar"));
  const ReglasTexto r = cnn.ReglasDe("AGENCIAS", {"AGE_COD", "AGE_NIT"});
  ASSERT_TRUE(r.conocidas);
  ASSERT_TRUE(r.sinMayusculas);
  EXPECT_FALSE(r.sinBlancosFinales);
  AgenciasComoLaConsulta(cnn);
  // Keys in other case answered from the table, not by a query: with the
  // server's statement for this connection held busy, a query would raise.
  motor::Agencias agencias(cnn);
  InterlocutorGuion guion;
  Guardia g(guion);
  agencias.Prepara();
  Recordset ocupada;
  ocupada.Open("SELECT g FROM generate_series(1, 3000) AS g", cnn);
  std::string nombre;
  agencias.Nombre(g, "CD", "900", nombre);
  EXPECT_EQ(nombre, "Minúsculas");
  agencias.Nombre(g, "ab", "900", nombre);
  EXPECT_EQ(nombre, "Tres");
  EXPECT_TRUE(guion.avisos.empty());
}

// Whether the real NIT query lets a client through the filter: no row, or
// NIT_CLI 0 or Null, passes; otherwise its sub-zone or its zone, trimmed,
// must match a ticked box.
bool ConsultaZona(Conexion& cnn, const FiltroZona& filtro, const std::string& nit) {
  Recordset rs;
  rs.Open("SELECT NIT_NOM,NIT_CLI,NIT_ZON,NIT_SUB FROM NIT WHERE NIT_NIT=?", cnn, {Valor(std::string(Trim(nit)))});
  if (rs.RecordCount() == 0) return true;
  if (EsNuloOCero(rs.Campo("NIT_CLI"))) return true;
  const std::string zona = TextoONulo(rs.Campo("NIT_ZON")), subzona = TextoONulo(rs.Campo("NIT_SUB"));
  return (filtro.subzona && Trim(subzona) == Trim(filtro.codSubzona)) ||
         (filtro.zona && Trim(zona) == Trim(filtro.codZona));
}

// The engine's zone decisions against the real query, twice (the second
// time from memory), for NITs in other case, with blanks and leading zeros.
void ZonaComoLaConsulta(Conexion& cnn, const FiltroZona& filtro) {
  InterlocutorGuion guion;
  Guardia g(guion);
  motor::ZonaClientes zona(cnn, filtro);
  const std::vector<std::string> nits = {"100", " 100 ", "0100", "100 ", "200", "300", "400", "400 ", " 400",
                                         "500", "999", "", "ñ", "abc", "ABC"};
  for (int vuelta = 0; vuelta < 2; ++vuelta)
    for (const std::string& nit : nits) {
      SCOPED_TRACE("[" + nit + "]");
      bool escribe = !ConsultaZona(cnn, filtro, nit);
      zona.Decide(g, nit, escribe);
      EXPECT_EQ(escribe, ConsultaZona(cnn, filtro, nit));
    }
  EXPECT_TRUE(guion.avisos.empty());
}

TEST_P(Memoria, ZonaComoLaConsulta) {
  const FiltroZona filtros[] = {
      {true, "01", true, "021"},  // zone 01 or sub-zone 021
      {false, "", true, "011"},   // sub-zone 011 alone
      {true, "03", false, ""},    // zone 03 alone
      {true, " 01 ", false, ""},  // a code with blanks around it
      {true, "ZZ", true, "ZZZ"},  // nothing matches
  };
  for (const FiltroZona& f : filtros) {
    SCOPED_TRACE(f.codZona + "/" + f.codSubzona);
    ZonaComoLaConsulta(cnn_, f);
  }
}

TEST_P(Memoria, ZonaDecideLoEsperado) {
  InterlocutorGuion guion;
  Guardia g(guion);
  struct Caso {
    const char* nit;
    bool escribe;
  };
  // Zone 01 or sub-zone 021 chosen.
  FiltroZona filtro{true, "01", true, "021"};
  motor::ZonaClientes zona(cnn_, filtro);
  const bool archivos = GetParam() != Motor::Postgres;
  const std::vector<Caso> casos = {
      {"100", true},   {" 100 ", true}, {"200", true}, {"300", true}, {"500", true}, {"999", true},
      // "400 " is stored with a blank; the look-up is by the trimmed NIT, which
      // matches it only where the engine ignores trailing blanks.
      {"400", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nit);
    bool escribe = false;
    zona.Decide(g, c.nit, escribe);
    EXPECT_EQ(escribe, c.escribe);
  }
  FiltroZona soloSub{false, "", true, "011"};
  motor::ZonaClientes sub(cnn_, soloSub);
  for (const Caso& c : {Caso{"100", true}, Caso{"500", false}, Caso{"200", true}, Caso{"999", true}, Caso{"400", true}}) {
    SCOPED_TRACE(std::string("sub ") + c.nit);
    bool escribe = false;
    sub.Decide(g, c.nit, escribe);
    EXPECT_EQ(escribe, c.escribe);
  }
  FiltroZona otra{true, "03", false, ""};
  motor::ZonaClientes zona3(cnn_, otra);
  bool escribe = true;
  zona3.Decide(g, "100", escribe);
  EXPECT_FALSE(escribe);
  // Without a NIT record (exact match) the client passes whatever the zone.
  escribe = false;
  zona3.Decide(g, "400", escribe);
  EXPECT_EQ(escribe, true) << (archivos ? "data files" : "server");
  EXPECT_TRUE(guion.avisos.empty());
}

TEST_P(Memoria, TablaDistingueLoQueNoPuedeContestar) {
  auto nombre = [](Recordset& rs, std::string& aux) {
    const Valor& v = rs.Campo(2);
    aux = TextoONulo(v);
    return TablaMemoria::Dato{v.EsNulo(), aux};
  };
  TablaMemoria t;
  t.Carga(cnn_, "SELECT AGE_COD,AGE_NIT,AGE_NOM FROM AGENCIAS", "TT", nombre, ReglasTexto{});
  ASSERT_TRUE(t.Cargada());
  TablaMemoria::Dato dato;
  EXPECT_EQ(t.Busca({"AB", "900"}, dato), TablaMemoria::Hallazgo::Una);
  EXPECT_EQ(dato.texto, "Tres");
  EXPECT_FALSE(dato.nulo);
  EXPECT_EQ(t.Busca({"8", "800"}, dato), TablaMemoria::Hallazgo::Una);
  EXPECT_TRUE(dato.nulo);
  EXPECT_EQ(t.Busca({"9", "900"}, dato), TablaMemoria::Hallazgo::Ninguna);
  // Loosely equal to a row but not the same bytes, or two rows for one loose key.
  EXPECT_EQ(t.Busca({"ab", "900"}, dato), TablaMemoria::Hallazgo::Consulta);
  EXPECT_EQ(t.Busca({"7", "800"}, dato), TablaMemoria::Hallazgo::Consulta);
  EXPECT_EQ(t.Busca({"01", "900"}, dato), TablaMemoria::Hallazgo::Consulta);
  // Above its limit the table is not kept.
  TablaMemoria chica;
  chica.Carga(cnn_, "SELECT AGE_COD,AGE_NIT,AGE_NOM FROM AGENCIAS", "TT", nombre, ReglasTexto{}, 3);
  EXPECT_FALSE(chica.Cargada());
  // Exact keys: what is not byte-equal has no row.
  TablaMemoria exacta;
  exacta.Carga(cnn_, "SELECT AGE_COD,AGE_NIT,AGE_NOM FROM AGENCIAS", "TT", nombre, ReglasTexto{true, false, false});
  ASSERT_TRUE(exacta.Cargada());
  EXPECT_EQ(exacta.Busca({"ab", "900"}, dato), TablaMemoria::Hallazgo::Ninguna);
  EXPECT_EQ(exacta.Busca({"7", "800"}, dato), TablaMemoria::Hallazgo::Ninguna);
  EXPECT_EQ(exacta.Busca({"01", "900"}, dato), TablaMemoria::Hallazgo::Una);
  EXPECT_EQ(dato.texto, "Uno");
  // A key stored as a number where text is looked up: back to the loose comparison.
  TablaMemoria numeros;
  numeros.Carga(cnn_, "SELECT NIT_CLI,NIT_NIT,NIT_NOM FROM NIT", "TT", nombre, ReglasTexto{true, false, false});
  ASSERT_TRUE(numeros.Cargada());
  EXPECT_EQ(numeros.Busca({"01", "100"}, dato), TablaMemoria::Hallazgo::Consulta);
}

// The table under each set of rules answers as an engine with those rules:
// SQLite's NOCASE folds ASCII letters only and its RTRIM sets trailing blanks
// aside, so a query with those collations is the engine of each case.
struct CasoReglas {
  ReglasTexto reglas;
  const char* condicion;  // the reference query's WHERE
  int contestadas;        // keys the table settles without a query
  int conEnie;            // the same with a stored key beyond ASCII
};

TEST(MemoriaReglas, TablaComoLaConsultaBajoCadaRegla) {
  prueba::Fixtura f;
  f.tablas = {{"AGENCIAS",
               {{"ab", "900", "Minúsculas"},
                {"CD ", "900", "Con blanco"},
                {"EF", "900 ", "NIT con blanco"},
                {"gh", "900", "G1"},
                {"GH", "900", "G2"},
                {"ij", "900", "Igual"},
                {"IJ", "900", "Igual"},
                {"8", "800", Valor(Nulo{})}}}};
  // A stored key the rules cannot settle takes the table back to the loose
  // comparison, still right.
  prueba::Fixtura g = f;
  g.tablas[0].filas.push_back({"Ñu", "900", "Eñe"});
  prueba::DirTemporal dir{"reglas"}, dirEnie{"reglas_enie"};
  const MdMovi cfg = prueba::CreaDatosSqlite(f, dir.ruta()), cfgEnie = prueba::CreaDatosSqlite(g, dirEnie.ruta());
  for (int enie = 0; enie < 2; ++enie) {
    SCOPED_TRACE(enie ? "con Ñu" : "ASCII");
    Conexion cnn;
    cnn.Open(ArmaConexion(enie ? cfgEnie : cfg, "dbpar.mdb"));
    const std::vector<std::pair<std::string, std::string>> claves = {
        {"ab", "900"}, {"AB", "900"},  {"ab ", "900"}, {"CD", "900"}, {"cd ", "900"}, {"CD  ", "900"},
        {"ñu", "900"}, {"Ñu", "900"},  {"EF", "900"},  {"ef", "900 "}, {"gh", "900"}, {"GH", "900"},
        {"Ij", "900"}, {"zz", "900"},  {"8", "800"},   {"8 ", "800"}};
    const CasoReglas casos[] = {
        {{true, false, false}, "AGE_COD=? AND AGE_NIT=?", 16, 16},
        {{true, true, false}, "AGE_COD=? COLLATE NOCASE AND AGE_NIT=? COLLATE NOCASE", 12, 4},
        {{true, false, true}, "AGE_COD=? COLLATE RTRIM AND AGE_NIT=? COLLATE RTRIM", 14, 4},
        {{true, true, true},
         "RTRIM(AGE_COD,' ')=RTRIM(?,' ') COLLATE NOCASE AND RTRIM(AGE_NIT,' ')=RTRIM(?,' ') COLLATE NOCASE", 12, 4},
        {{}, "AGE_COD=? AND AGE_NIT=?", 5, 4},
    };
    auto nombre = [](Recordset& rs, std::string& aux) {
      const Valor& v = rs.Campo(2);
      aux = TextoONulo(v);
      return TablaMemoria::Dato{v.EsNulo(), aux};
    };
    for (const CasoReglas& c : casos) {
      SCOPED_TRACE(c.condicion);
      TablaMemoria t;
      t.Carga(cnn, "SELECT AGE_COD,AGE_NIT,AGE_NOM FROM AGENCIAS", "TT", nombre, c.reglas);
      ASSERT_TRUE(t.Cargada());
      int contestadas = 0;
      for (const auto& [cod, nit] : claves) {
        SCOPED_TRACE(cod + "/" + nit);
        TablaMemoria::Dato dato;
        const auto h = t.Busca({cod, nit}, dato);
        if (h == TablaMemoria::Hallazgo::Consulta) continue;
        ++contestadas;
        Recordset rs;
        rs.Open(std::string("SELECT AGE_NOM FROM AGENCIAS WHERE ") + c.condicion, cnn, {Valor(cod), Valor(nit)});
        if (h == TablaMemoria::Hallazgo::Ninguna) {
          EXPECT_EQ(rs.RecordCount(), 0);
          continue;
        }
        // Every row the query finds carries the table's answer.
        ASSERT_GT(rs.RecordCount(), 0);
        for (; !rs.Eof(); rs.MoveNext()) {
          EXPECT_EQ(rs.Campo("AGE_NOM").EsNulo(), dato.nulo);
          EXPECT_EQ(TextoONulo(rs.Campo("AGE_NOM")), dato.texto);
        }
      }
      EXPECT_EQ(contestadas, enie ? c.conEnie : c.contestadas);
    }
  }
}

std::string NombreMotor(const ::testing::TestParamInfo<Motor>& i) {
  return i.param == Motor::Jet    ? "Jet"
         : i.param == Motor::Jet3 ? "Jet3"
         : i.param == Motor::Sqlite ? "Sqlite"
                                    : "Postgres";
}

INSTANTIATE_TEST_SUITE_P(Proveedores, Memoria, ::testing::Values(Motor::Jet, Motor::Jet3, Motor::Sqlite, Motor::Postgres),
                         NombreMotor);

}  // namespace
}  // namespace velorina
