// One message per fault on every provider: a table the data does not hold
// is Jet's -2147217865 naming the table and the file (on the server, the
// database), whichever way the query reads it; and once an open failed, the
// errors that follow (3709, 3704) name the connection.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Destino.h"
#include "Fixtura.h"
#include "platform/Errores.h"
#include "platform/Texto.h"
#include "platform/db/Conexion.h"
#include "settings/MdMovi.h"

namespace velorina {
namespace {

using prueba::DirTemporal;

// Every table of the schema but EGRESOS.
void SinEgresos(datos::Destino& d) {
  for (const datos::Tabla& t : datos::Tablas())
    if (std::string_view(t.nombre) != "EGRESOS") d.Tabla(t);
  d.Termina();
}

struct Forma {
  const char* nombre;
  std::function<MdMovi(const std::string& dir)> crea;  // settings for the data, EGRESOS missing
};

std::vector<Forma> Formas() {
  std::vector<Forma> f = {
      {"SQLite", [](const std::string& d) { return prueba::CreaDatosSqlite(SinEgresos, 2026, d); }},
      {"Jet 4", [](const std::string& d) { return prueba::CreaDatosJet(SinEgresos, 2026, d); }},
      {"Jet 3", [](const std::string& d) { return prueba::CreaDatosJet3(SinEgresos, 2026, d); }},
  };
  if (prueba::ServidorPg())
    f.push_back({"servidor", [](const std::string&) { return prueba::CargaPostgres(SinEgresos, "sin_egresos"); }});
  return f;
}

// Where a missing table of the accounting database is looked for.
std::string Donde(const MdMovi& cfg) {
  if (cfg.CnnTipo == "JET") return "el archivo '" + cfg.CnnServidor + "dbcon26.mdb'";
  return "la base de datos 'dbcon'";
}

struct Lectura {
  const char* nombre;
  const char* sql;
  std::vector<Valor> parametros;
};

TEST(TablaQueFalta, UnMensajeEnCadaProveedorYLectura) {
  const std::vector<Lectura> lecturas = {
      {"sencilla", "SELECT EGR_NIT FROM EGRESOS", {}},
      {"con parámetros", "SELECT EGR_NIT FROM EGRESOS WHERE EGR_NUM=? AND EGR_CIA=?", {Valor(7), Valor("01")}},
      {"con unión",
       "SELECT MOV_TIP,EGR_NIT FROM MOVIMIENTO INNER JOIN EGRESOS ON MOVIMIENTO.MOV_TIP=EGRESOS.EGR_TIP AND "
       "MOVIMIENTO.MOV_NUM=EGRESOS.EGR_NUM WHERE MOV_CIA IN ('01','05')",
       {}},
      // After a look-up by parameter has copied MOVIMIENTO aside (Access files).
      {"tras una copia", "SELECT MOV_DET FROM MOVIMIENTO INNER JOIN EGRESOS ON MOVIMIENTO.MOV_NUM=EGRESOS.EGR_NUM", {}},
  };
  for (const Forma& forma : Formas()) {
    SCOPED_TRACE(forma.nombre);
    DirTemporal dir{"tabla-que-falta"};
    const MdMovi cfg = forma.crea(dir.ruta());
    const std::string esperado = "No se encuentra la tabla o consulta de entrada 'EGRESOS' en " + Donde(cfg) +
                                 ". Compruebe que existe y que su nombre está bien escrito.";
    Conexion cnn;
    cnn.Open(ArmaConexion(cfg, cfg.CnnTipo == "JET" ? "dbcon26.mdb" : "dbcon"));
    for (const Lectura& l : lecturas) {
      SCOPED_TRACE(l.nombre);
      if (std::string_view(l.nombre) == "tras una copia") {
        Recordset copia;
        copia.Open("SELECT MOV_DET FROM MOVIMIENTO WHERE MOV_NUM=?", cnn, {Valor(1)});
      }
      Recordset rs;
      try {
        rs.Open(l.sql, cnn, l.parametros);
        ADD_FAILURE() << "sin error";
      } catch (const ErrorEjecucion& e) {
        EXPECT_EQ(e.numero(), ErrTablaNoEncontrada);
        EXPECT_EQ(e.descripcion(), esperado);
      }
      // The recordset whose open failed names its connection.
      try {
        rs.RecordCount();
        ADD_FAILURE() << "sin error";
      } catch (const ErrorEjecucion& e) {
        EXPECT_EQ(e.numero(), ErrObjetoCerrado);
        EXPECT_NE(e.descripcion().find("Conexión: '"), std::string::npos) << e.descripcion();
      }
    }
  }
  VELORINA_SIN_PG_SALTA("solo los archivos de datos");
}

// A connection that failed to open: the query on it (3709) and the rows of
// that query (3704) name what it was meant to reach, never a credential.
TEST(TablaQueFalta, TrasUnaAperturaFallidaSeNombraLaConexion) {
  DirTemporal dir{"conexion-fallida"};
  MdMovi jet = prueba::CreaDatosSqlite(prueba::Fixtura{}, dir.ruta());
  jet.CnnClave = "clave";
  MdMovi sql;
  sql.CnnTipo = "SQL";
  sql.CnnServidor = "fuente_que_no_existe";
  sql.CnnUsuario = "usuario";
  sql.CnnClave = "clave";
  struct Caso {
    MdMovi cfg;
    std::string base, etiqueta;
  };
  const Caso casos[] = {{jet, "dbcon25.mdb", dir.ruta() + velorina::SEP + "dbcon25.mdb"},
                        {sql, "dbcon", "fuente_que_no_existe.dbcon"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.etiqueta);
    Conexion cnn;
    EXPECT_THROW(cnn.Open(ArmaConexion(c.cfg, c.base)), ErrorEjecucion);
    Recordset rs;
    const int numeros[] = {ErrConexionNoValida, ErrObjetoCerrado};
    const std::function<void()> pasos[] = {[&] { rs.Open("SELECT 1", cnn); }, [&] { rs.MoveNext(); }};
    for (int k = 0; k < 2; ++k) {
      try {
        pasos[k]();
        ADD_FAILURE() << "sin error";
      } catch (const ErrorEjecucion& e) {
        EXPECT_EQ(e.numero(), numeros[k]);
        EXPECT_EQ(e.descripcion(), std::string(DescripcionClasica(numeros[k])) + " Conexión: '" + c.etiqueta + "'.");
      }
    }
    // Closed on purpose, the recordset says only what the classic one says.
    rs.Close();
    try {
      rs.MoveNext();
    } catch (const ErrorEjecucion& e) {
      EXPECT_EQ(e.descripcion(), DescripcionClasica(ErrObjetoCerrado));
    }
  }
}

}  // namespace
}  // namespace velorina
