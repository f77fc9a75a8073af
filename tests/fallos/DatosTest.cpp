// Bad data in the source databases: a Null where a value must be read, or a
// document number that is not a number or does not fit in 32 bits, in the
// data files' SQLite stand-in and through the server path. Codes holding
// quotes, ";", "--" or non-ASCII text: CodigosTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>

#include "Comun.h"
#include "platform/Errores.h"
#include "platform/Texto.h"
#include "InterlocutorGuion.h"

namespace velorina::fallos {
namespace {

struct Caso {
  const char* columna;  // a column of MOVIMIENTO or FACTURAS, or NITCLIE / AGE_NOM
  Valor malo;
  int numero;
  bool creditos = false;
  bool servidor = false;  // through the SQL Server path to the test server
};

// Three vouchers (or invoices) of one client in zone Z1; the second gets the
// bad value, or with `malo` absent the first one's value (the clean twin).
prueba::Fixtura Tres(const Caso& c, bool estropeado) {
  prueba::Fixtura f;
  f.anio = kDia.anio;
  std::string col = c.columna;
  f.tablas.push_back({"NIT", {{"C1", "Cliente uno", 1, "Z1", "S1"}, {"800123456", "Proveedor", 1, "Z1", "S1"}}});
  prueba::FilasDe age{"AGENCIAS", {{"A1", "800123456", "Centro"}, {"A1", "C1", "Centro"}}};
  if (!c.creditos) {
    prueba::FilasDe mov{"MOVIMIENTO", {}};
    prueba::FilasDe rec{"RECIBOS", {}};
    for (int i = 1; i <= 3; ++i) {
      auto fila = Movimiento(col == "MOV_TDC" ? "DEG" : "REC", i, std::to_string(i), "Detalle " + std::to_string(i),
                             "800123456", "A1");
      if (col == "MOV_CRE") fila[Col("MOVIMIENTO", "MOV_DEB")] = Moneda{0}, fila[Col("MOVIMIENTO", "MOV_CRE")] = Moneda{1505000};
      Valor cliente = "C1";
      if (i == 2 && estropeado) {
        if (col == "NITCLIE") cliente = c.malo;
        else if (col == "AGE_NOM") fila[Col("MOVIMIENTO", "MOV_AGE")] = "A2", age.filas.push_back({"A2", "800123456", c.malo});
        else fila[Col("MOVIMIENTO", col)] = c.malo;
      }
      mov.filas.push_back(fila);
      rec.filas.push_back({i, "REC", "01", cliente});
    }
    f.tablas.push_back(std::move(mov));
    f.tablas.push_back(std::move(rec));
  } else {
    prueba::FilasDe fac{"FACTURAS", {}};
    prueba::FilasDe inf{"INFDOC", {}};
    for (int i = 1; i <= 3; ++i) {
      std::vector<Valor> fila{"FCR", i, "01", kDia, "C1", "A1", Moneda{1234500}};
      if (i == 2 && estropeado) {
        if (col == "AGE_NOM") fila[Col("FACTURAS", "FAC_AGE")] = "A2", age.filas.push_back({"A2", "C1", c.malo});
        else fila[Col("FACTURAS", col)] = c.malo;
      }
      fac.filas.push_back(fila);
      inf.filas.push_back({"FCR", i, "01", 0});
    }
    f.tablas.push_back(std::move(fac));
    f.tablas.push_back(std::move(inf));
  }
  f.tablas.push_back(std::move(age));
  return f;
}

bool Exporta(const Caso& c, const MdMovi& cfg, Conexion& par, Interlocutor& io, const std::string& ruta) {
  FiltroZona zona{true, "Z1", false, ""};  // zone box ticked: every look-up and conversion runs
  return c.creditos ? Creditos(cfg, par, io, ruta, zona) : Contable(cfg, par, io, ruta, Todos, zona);
}

bool Contiene(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// Each bad value reaches the prompt with its number. Ignore goes on to the
// end and the other rows' lines are those of a clean run; Abort leaves no
// file.
class DatosMalos : public ::testing::TestWithParam<Caso> {};

TEST_P(DatosMalos, LlegaAlAvisoYNadaMasSePierde) {
  const Caso& c = GetParam();
  prueba::DirTemporal dir{"fallos-datos-malos"};
  prueba::DirTemporal dirLimpio{"fallos-datos-limpios"};
  MdMovi cfg, cfgLimpio;
  if (c.servidor) {
    VELORINA_EXIGE_PG();
    static int n = 0;
    ++n;
    cfg = prueba::CargaPostgres(Tres(c, true), "malo" + std::to_string(n));
    cfgLimpio = prueba::CargaPostgres(Tres(c, false), "limpio" + std::to_string(n));
  } else {
    cfg = prueba::CreaDatosSqlite(Tres(c, true), dir.ruta());
    cfgLimpio = prueba::CreaDatosSqlite(Tres(c, false), dirLimpio.ruta());
  }
  Conexion par, parLimpio;
  AbreCnnPar(par, cfg);
  AbreCnnPar(parLimpio, cfgLimpio);

  InterlocutorGuion sinFalla;
  std::string rutaLimpia = dirLimpio.ruta() + "/limpio.txt";
  ASSERT_TRUE(Exporta(c, cfgLimpio, parLimpio, sinFalla, rutaLimpia)) << Texto(sinFalla.avisos);
  ASSERT_TRUE(sinFalla.avisos.empty()) << Texto(sinFalla.avisos);
  auto esperadas = Lineas(Lee(rutaLimpia));
  ASSERT_EQ(esperadas.size(), 3u);

  InterlocutorGuion io;
  io.porDefecto = Respuesta::Ignorar;
  std::string ruta = dir.ruta() + "/salida.txt";
  EXPECT_TRUE(Exporta(c, cfg, par, io, ruta));
  ASSERT_FALSE(io.avisos.empty()) << "no prompt for " << c.columna;
  for (const auto& a : io.avisos) {
    EXPECT_EQ(a.numero, c.numero) << Texto(io.avisos);
    EXPECT_EQ(a.descripcion, DescripcionClasica(c.numero));
  }
  auto lineas = Lineas(Lee(ruta));
  EXPECT_TRUE(Contiene(lineas, esperadas[0])) << Lee(ruta);
  EXPECT_TRUE(Contiene(lineas, esperadas[2])) << Lee(ruta);

  InterlocutorGuion aborta;
  std::string rutaAbortada = dir.ruta() + "/abortada.txt";
  EXPECT_FALSE(Exporta(c, cfg, par, aborta, rutaAbortada));
  EXPECT_EQ(aborta.avisos.size(), 1u) << Texto(aborta.avisos);
  EXPECT_FALSE(Existe(rutaAbortada));
  if (!c.servidor) {
    for (const auto& f : ArchivosDeLaCorrida(cfg)) EXPECT_FALSE(AbiertoAqui(f)) << f;
  }
}

std::string Nombre(const ::testing::TestParamInfo<Caso>& info) {
  return std::string(info.param.servidor ? "Servidor_" : "") + (info.param.creditos ? "Creditos_" : "Contable_") +
         info.param.columna + "_" + std::to_string(info.index);
}

// Every column that the query lets through as Null. MOV_CIA and FAC_NUM
// are not here: the queries' own conditions (companies 01 and 05, the join
// on the invoice number) never let a Null one through.
INSTANTIATE_TEST_SUITE_P(
    Nulos, DatosMalos,
    ::testing::Values(Caso{"MOV_TIP", Nulo{}, ErrUsoInvalidoNull}, Caso{"MOV_NUM", Nulo{}, ErrUsoInvalidoNull},
                      Caso{"MOV_TDC", Nulo{}, ErrUsoInvalidoNull}, Caso{"MOV_DOC", Nulo{}, ErrUsoInvalidoNull},
                      Caso{"MOV_CDC", Nulo{}, ErrUsoInvalidoNull}, Caso{"MOV_CUE", Nulo{}, ErrUsoInvalidoNull},
                      Caso{"MOV_DET", Nulo{}, ErrUsoInvalidoNull}, Caso{"MOV_DEB", Nulo{}, ErrUsoInvalidoNull},
                      Caso{"MOV_CRE", Nulo{}, ErrUsoInvalidoNull}, Caso{"MOV_AGE", Nulo{}, ErrUsoInvalidoNull},
                      Caso{"NITCLIE", Nulo{}, ErrUsoInvalidoNull}, Caso{"AGE_NOM", Nulo{}, ErrUsoInvalidoNull},
                      Caso{"FAC_CLI", Nulo{}, ErrUsoInvalidoNull, true},
                      Caso{"FAC_AGE", Nulo{}, ErrUsoInvalidoNull, true},
                      Caso{"FAC_NET", Nulo{}, ErrUsoInvalidoNull, true},
                      Caso{"AGE_NOM", Nulo{}, ErrUsoInvalidoNull, true}),
    Nombre);

// The same Nulls through the server path: the provider hands them over as
// Null too.
INSTANTIATE_TEST_SUITE_P(
    NulosServidor, DatosMalos,
    ::testing::Values(Caso{"MOV_DOC", Nulo{}, ErrUsoInvalidoNull, false, true},
                      Caso{"MOV_DEB", Nulo{}, ErrUsoInvalidoNull, false, true},
                      Caso{"MOV_AGE", Nulo{}, ErrUsoInvalidoNull, false, true},
                      Caso{"NITCLIE", Nulo{}, ErrUsoInvalidoNull, false, true},
                      Caso{"AGE_NOM", Nulo{}, ErrUsoInvalidoNull, false, true},
                      Caso{"FAC_CLI", Nulo{}, ErrUsoInvalidoNull, true, true},
                      Caso{"FAC_NET", Nulo{}, ErrUsoInvalidoNull, true, true},
                      Caso{"MOV_DOC", "12A", ErrTiposIncompatibles, false, true},
                      Caso{"MOV_DOC", "4294967296", ErrDesbordamiento, false, true}),
    Nombre);

// Document numbers that are not numbers (13) or beyond 32 bits (6). The
// data files hold any value in any column, as an Access file may.
INSTANTIATE_TEST_SUITE_P(
    Numeros, DatosMalos,
    ::testing::Values(Caso{"MOV_DOC", "12A", ErrTiposIncompatibles}, Caso{"MOV_NUM", "abc", ErrTiposIncompatibles},
                      Caso{"MOV_DOC", "4294967296", ErrDesbordamiento},
                      Caso{"MOV_DOC", "-2147483649", ErrDesbordamiento},
                      Caso{"MOV_NUM", std::int64_t{4294967296}, ErrDesbordamiento}),
    Nombre);

}  // namespace
}  // namespace velorina::fallos
