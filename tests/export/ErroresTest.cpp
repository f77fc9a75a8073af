// Every run-time error number the program raises, raised by the code that
// raises it: its Spanish description (the Spanish run time's words), and the
// path after it where there is one. Nothing in English.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "Fixtura.h"
#include "export/Campos.h"
#include "export/Escritor.h"
#include "export/Exportadores.h"
#include "platform/Archivo.h"
#include "platform/Aviso.h"
#include "platform/Errores.h"
#include "platform/Moneda.h"
#include "platform/Valor.h"
#include "platform/db/Conexion.h"

namespace velorina {
namespace {

struct Caso {
  int numero;
  const char* descripcion;      // exactly, before any path
  std::string ruta;             // the path that follows it, or empty
  std::function<void()> lanza;  // the program's own code raising it
};

// The error a call raises, through the prompt as a user meets it.
InterlocutorGuion::Aviso Aviso(const std::function<void()>& f) {
  InterlocutorGuion io;
  io.porDefecto = Respuesta::Ignorar;
  Guardia g(io);
  g.Paso(f);
  return io.avisos.empty() ? InterlocutorGuion::Aviso{0, ""} : io.avisos[0];
}

TEST(Errores, CadaNumeroEnCastellanoConSuRuta) {
  prueba::DirTemporal dir{"errores"};
  const std::string d = dir.ruta();
  prueba::Escribe(d + "/archivo.txt", "x");
  MdMovi cfg = prueba::CreaDatosSqlite(prueba::Fixtura{}, d);
  Conexion cnn;
  cnn.Open(ArmaConexion(cfg, "dbpar.mdb"));
  Conexion cerrada;
  Conexion nuncaAbierta;  // after a failed open, 3709 also names the connection (tests/platform/db)
  Recordset rs;
  ArchivoSalida sinAbrir;

  const std::vector<Caso> casos = {
      {5, "Argumento o llamada a procedimiento no válida", "", [] { RellenaIzq("x", -1, "0"); }},
      {6, "Desbordamiento", "", [] { ComoEntero32(Valor(std::int64_t{1} << 40)); }},
      {6, "Desbordamiento", "", [] { LeeMoneda("99999999999999999999"); }},
      {7, "Memoria insuficiente", "", [] { throw std::bad_alloc(); }},
      {13, "No coinciden los tipos", "", [] { ComoEntero32(Valor("abc")); }},
      {52, "Nombre o número de archivo incorrecto", "", [&] { sinAbrir.EscribeLinea("x"); }},
      {53, "No se encontró el archivo", d + "/falta.txt", [&] { AbreArchivo(d + "/falta.txt", O_RDONLY); }},
      {57, "Error de E/S en el dispositivo", d + "/archivo.txt", [&] { throw ErrorDeArchivo(EIO, d + "/archivo.txt"); }},
      {61, "Disco lleno", "/dev/full",
       [] {
         ArchivoSalida a;
         a.Abre("/dev/full");
         a.EscribeLinea("x");
         a.Cierra();
       }},
      {70, "Permiso denegado", d + "/archivo.txt", [&] { throw ErrorDeArchivo(EACCES, d + "/archivo.txt"); }},
      {75, "Error de acceso a la ruta o el archivo", d, [&] { ArchivoSalida().Abre(d); }},
      {76, "No se encontró la ruta de acceso", d + "/no/salida.txt", [&] { ArchivoSalida().Abre(d + "/no/salida.txt"); }},
      {91, "Variable de objeto o de bloque With no establecida", "", [] { throw ErrorClasico(ErrVariableObjeto); }},
      {94, "Uso no válido de Null", "", [] { ComoTexto(Valor()); }},
      {3021, "BOF o EOF es True, o el registro actual se eliminó. La operación solicitada requiere un registro actual.", "",
       [&] {
         rs.Open("SELECT * FROM ZONAS", cnn);
         rs.Campo(0);
       }},
      {3265, "No se encontró el elemento en la colección que corresponde al nombre o al ordinal solicitado.", "",
       [&] {
         rs.Open("SELECT * FROM ZONAS", cnn);
         rs.Campo("NO_HAY");
       }},
      {3704, "No se permite realizar esta operación si el objeto está cerrado.", "",
       [&] {
         rs.Close();
         rs.MoveNext();
       }},
      {3706, "No se encontró el proveedor. Es posible que no esté instalado correctamente.", "",
       [&] { cerrada.Open("Provider=Ninguno;Data Source=x"); }},
      {3709, "No se puede usar la conexión para realizar esta operación. Está cerrada o no es válida en este contexto.",
       "", [&] { rs.Open("SELECT 1", nuncaAbierta); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.numero);
    const auto aviso = Aviso(c.lanza);
    EXPECT_EQ(aviso.numero, c.numero);
    EXPECT_EQ(DescripcionClasica(c.numero), std::string(c.descripcion));
    const std::string esperada = c.ruta.empty() ? c.descripcion : std::string(c.descripcion) + ": '" + c.ruta + "'";
    EXPECT_EQ(aviso.descripcion, esperada);
  }
  // No number of ours falls to the catch-all text.
  for (int n : {5, 6, 7, 13, 51, 52, 53, 57, 61, 70, 75, 76, 91, 94, 3021, 3265, 3704, 3706, 3709})
    EXPECT_NE(std::string(DescripcionClasica(n)), DescripcionClasica(1)) << n;
  EXPECT_EQ(std::string(DescripcionClasica(1)), "Error definido por la aplicación o el objeto");
}

// An export to a path whose folder is missing names the file in its prompt.
TEST(Errores, LaExportacionNombraElArchivo) {
  prueba::DirTemporal dir{"errores-exportacion"};
  MdMovi cfg = prueba::CreaDatosSqlite(prueba::Fixtura{}, dir.ruta());
  Conexion par;
  par.Open(ArmaConexion(cfg, "dbpar.mdb"));
  InterlocutorGuion io;
  ContextoExportacion ctx{cfg, par, {}, io};
  // Not "Con.txt": on Windows that is the console's device name, refused first.
  const std::string ruta = dir.ruta() + "/falta/Contable.txt";
  EXPECT_FALSE(GeneraCreditos(ctx, ruta, {2026, 3, 1}, {2026, 3, 31}));
  ASSERT_EQ(io.avisos.size(), 1u);
  EXPECT_EQ(io.avisos[0].numero, 76);
  EXPECT_EQ(io.avisos[0].descripcion, "No se encontró la ruta de acceso: '" + ruta + "'");
}

}  // namespace
}  // namespace velorina
