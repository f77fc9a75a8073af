// Every run-time error number the program raises, raised by the code that
// raises it: its Spanish description (the Spanish run time's words), and the
// path after it where there is one. Nothing in English.
#include <gtest/gtest.h>

#include <fcntl.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Fixtura.h"
#include "InterlocutorGuion.h"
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
      {13, "No coinciden los tipos", "", [] { ComoEntero32(Valor("abc")); }},
      {52, "Nombre o número de archivo incorrecto", "", [&] { sinAbrir.EscribeLinea("x"); }},
      {53, "No se encontró el archivo", d + "/falta.txt", [&] { AbreArchivo(d + "/falta.txt", O_RDONLY); }},
      {61, "Disco lleno", "/dev/full",
       [] {
         ArchivoSalida a;
         a.Abre("/dev/full");
         a.EscribeLinea("x");
         a.Cierra();
       }},
      {75, "Error de acceso a la ruta o el archivo", d, [&] { ArchivoSalida().Abre(d); }},
      {76, "No se encontró la ruta de acceso", d + "/no/salida.txt", [&] { ArchivoSalida().Abre(d + "/no/salida.txt"); }},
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
  // 7, 57 and 70 need a process of their own (below); 91 is raised by the
  // zone lists of the export windows (tests/gui/ErroresTest.cpp).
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

#ifndef _WIN32
// Sanitizers replace the allocator, and theirs ends the program when memory
// runs out instead of raising std::bad_alloc.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELORINA_ASIGNADOR_AJENO 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VELORINA_ASIGNADOR_AJENO 1
#endif
#endif

// An error that needs a limit, an identity or a device of its own, raised
// in a child process: `prepara` sets it up there and gives the path the
// message will name ("" for none), `lanza` is the program's code.
struct CasoAparte {
  int numero;
  const char* descripcion;
  std::function<std::optional<std::string>()> prepara;
  std::function<void(const std::string&)> lanza;
};

// The child's prompt and path, through a pipe: "ruta\nnumero\ndescripcion".
struct Resultado {
  std::string ruta;
  InterlocutorGuion::Aviso aviso{0, ""};
};

std::optional<Resultado> EnOtroProceso(const CasoAparte& c) {
  int tubo[2];
  if (::pipe(tubo) != 0) return std::nullopt;
  const int estado = prueba::EnProcesoHijo([&] {
    ::close(tubo[0]);
    const std::optional<std::string> ruta = c.prepara();
    if (!ruta) return 10;
    const auto a = Aviso([&] { c.lanza(*ruta); });
    const std::string texto = *ruta + "\n" + std::to_string(a.numero) + "\n" + a.descripcion;
    return ::write(tubo[1], texto.data(), texto.size()) == static_cast<ssize_t>(texto.size()) ? 0 : 11;
  });
  ::close(tubo[1]);
  std::string leido;
  char trozo[512];
  for (ssize_t n; (n = ::read(tubo[0], trozo, sizeof trozo)) > 0;) leido.append(trozo, static_cast<std::size_t>(n));
  ::close(tubo[0]);
  EXPECT_EQ(estado, 0) << "el proceso aparte no llegó a lanzar el error";
  if (estado != 0) return std::nullopt;
  std::istringstream in(leido);
  Resultado r;
  std::string numero;
  std::getline(in, r.ruta);
  std::getline(in, numero);
  std::getline(in, r.aviso.descripcion, '\0');
  r.aviso.numero = std::atoi(numero.c_str());
  return r;
}

TEST(Errores, LosQueNecesitanUnProcesoAparte) {
  prueba::DirTemporal dir{"errores-aparte"};
  const std::string d = dir.ruta();
  const std::string cerrado = d + "/cerrado ñ.txt";
  prueba::Escribe(cerrado, "x");
  ::chmod(d.c_str(), 0755);
  ::chmod(cerrado.c_str(), 0);
  int maestro = -1;
  const std::vector<CasoAparte> casos = {
#ifndef VELORINA_ASIGNADOR_AJENO
      // A blank field as wide as an int allows, with the address space
      // limited to what the process holds plus 256 MB.
      {7, "Memoria insuficiente",
       [] () -> std::optional<std::string> {
         const std::string statm = prueba::Lee("/proc/self/statm");
         const unsigned long long paginas = std::strtoull(statm.c_str(), nullptr, 10);
         if (paginas == 0) return std::nullopt;
         const rlimit lim{paginas * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)) + (256ull << 20),
                          RLIM_INFINITY};
         if (::setrlimit(RLIMIT_AS, &lim) != 0) return std::nullopt;
         return std::string();
       },
       [](const std::string&) { RellenaIzq("", INT_MAX, "0"); }},
#endif
      // A terminal whose other end has gone: its writes fail with EIO.
      {57, "Error de E/S en el dispositivo",
       [&]() -> std::optional<std::string> {
         maestro = ::posix_openpt(O_RDWR | O_NOCTTY);
         if (maestro < 0 || ::grantpt(maestro) != 0 || ::unlockpt(maestro) != 0) return std::nullopt;
         const char* esclavo = ::ptsname(maestro);
         if (esclavo == nullptr) return std::nullopt;
         return std::string(esclavo);
       },
       [&](const std::string& ruta) {
         ArchivoSalida a;
         a.Abre(ruta);
         ::close(maestro);
         a.EscribeLinea("x");
         a.Cierra();
       }},
      // A file whose mode lets nobody read it, opened by another user than
      // root (root passes over permission bits).
      {70, "Permiso denegado",
       [&]() -> std::optional<std::string> {
         if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return std::nullopt;
         return cerrado;
       },
       [](const std::string& ruta) { AbreArchivo(ruta, O_RDONLY); }},
  };
  for (const CasoAparte& c : casos) {
    SCOPED_TRACE(c.numero);
    const std::optional<Resultado> r = EnOtroProceso(c);
    if (!r) continue;
    EXPECT_EQ(r->aviso.numero, c.numero);
    const std::string esperada =
        r->ruta.empty() ? c.descripcion : std::string(c.descripcion) + ": '" + r->ruta + "'";
    EXPECT_EQ(r->aviso.descripcion, esperada);
  }
  ::chmod(cerrado.c_str(), 0644);
}
#endif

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
