// The output file cannot be written: a missing folder, a folder that is not
// writable, a path that is a folder, a full disk. The prompt shows the file
// error with its classic number; nothing else is lost; the run never crashes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "Comun.h"
#include "platform/Errores.h"
#include "InterlocutorGuion.h"

namespace velorina::fallos {
namespace {

namespace fs = std::filesystem;

class Archivos : public ::testing::Test {
 protected:
  void Prepara(int lineas) {
    cfg_ = prueba::CreaDatosSqlite(Movimientos(lineas), datos_.ruta());
    AbreCnnPar(CnnPar_, cfg_);
    InterlocutorGuion io;
    std::string ruta = salida_.ruta() + "/referencia.txt";
    ASSERT_TRUE(Contable(cfg_, CnnPar_, io, ruta)) << Texto(io.avisos);
    ASSERT_TRUE(io.avisos.empty()) << Texto(io.avisos);
    referencia_ = Lee(ruta);
    ASSERT_EQ(Lineas(referencia_).size(), static_cast<std::size_t>(lineas + 2));
  }

  // The run's output folder and the reference are as they were, and the
  // run left no file open.
  void NadaMasPerdido(const std::string& ruta = "") {
    if (!ruta.empty()) {
      EXPECT_FALSE(AbiertoAqui(ruta)) << ruta;
    }
    for (const auto& f : ArchivosDeLaCorrida(cfg_)) EXPECT_FALSE(AbiertoAqui(f)) << f;
    EXPECT_TRUE(AbiertoAqui(cfg_.CnnServidor + "dbpar.mdb")) << "CnnPar stays open (and the check sees open files)";
    EXPECT_EQ(Lee(salida_.ruta() + "/referencia.txt"), referencia_);
    InterlocutorGuion io;
    std::string otra = salida_.ruta() + "/despues.txt";
    EXPECT_TRUE(Contable(cfg_, CnnPar_, io, otra)) << Texto(io.avisos);
    EXPECT_EQ(Lee(otra), referencia_) << "the next run in the same process";
  }

  prueba::DirTemporal datos_{"fallos-datos"};
  prueba::DirTemporal salida_{"fallos-salida"};
  MdMovi cfg_;
  Conexion CnnPar_;
  std::string referencia_;
};

// A path that cannot be opened for output: one prompt with the file error,
// Abort ends the run with nothing written anywhere.
void AbrirFalla(Archivos* t, const std::string& ruta, int numero, MdMovi& cfg, Conexion& CnnPar) {
  InterlocutorGuion io;  // Abort
  EXPECT_FALSE(Contable(cfg, CnnPar, io, ruta));
  ASSERT_EQ(io.avisos.size(), 1u) << Texto(io.avisos);
  EXPECT_EQ(io.avisos[0].numero, numero) << io.avisos[0].descripcion;
  EXPECT_EQ(io.avisos[0].descripcion, std::string(DescripcionClasica(numero)) + ": '" + ruta + "'");
  (void)t;

  // Ignore to every prompt: the run still comes to its end without a crash.
  InterlocutorGuion ignora;
  ignora.porDefecto = Respuesta::Ignorar;
  Contable(cfg, CnnPar, ignora, ruta);
  ASSERT_FALSE(ignora.avisos.empty());
  EXPECT_EQ(ignora.avisos[0].numero, numero);
}

TEST_F(Archivos, CarpetaQueNoExiste) {
  Prepara(5);
  std::string carpeta = salida_.ruta() + "/no-existe";
  AbrirFalla(this, carpeta + "/salida.txt", ErrRutaNoEncontrada, cfg_, CnnPar_);
  EXPECT_FALSE(Existe(carpeta)) << "the folder is never created";
  NadaMasPerdido();
}

TEST_F(Archivos, RutaQueEsUnaCarpeta) {
  Prepara(5);
  std::string carpeta = salida_.ruta() + "/carpeta";
  fs::create_directory(carpeta);
  Escribe(carpeta + "/dentro.txt", "intacto");
  InterlocutorGuion io;  // Yes to the overwrite question, then Abort
  io.siPorDefecto = true;
  EXPECT_FALSE(Contable(cfg_, CnnPar_, io, carpeta));
  ASSERT_EQ(io.avisos.size(), 1u) << Texto(io.avisos);
  EXPECT_EQ(io.avisos[0].numero, ErrAccesoArchivo) << io.avisos[0].descripcion;
  EXPECT_TRUE(fs::is_directory(carpeta));
  EXPECT_EQ(Lee(carpeta + "/dentro.txt"), "intacto");
  NadaMasPerdido();
}

TEST_F(Archivos, CarpetaSinPermisoDeEscritura) {
  Prepara(5);
  std::string carpeta = salida_.ruta() + "/solo-lectura";
  fs::create_directory(carpeta);
  std::optional<Montaje> montaje;
  if (::geteuid() == 0) {
    // Root passes over permission bits: a read-only file system instead.
    std::string razon;
    montaje = Montaje::Tmpfs(carpeta, "size=64k", true, razon);
    if (!montaje) GTEST_SKIP() << "root y " << razon;
  } else {
    ::chmod(carpeta.c_str(), 0555);
  }
  AbrirFalla(this, carpeta + "/salida.txt", ErrPermisoDenegado, cfg_, CnnPar_);
  EXPECT_FALSE(Existe(carpeta + "/salida.txt"));
  montaje.reset();
  ::chmod(carpeta.c_str(), 0755);
  NadaMasPerdido();
}

// A full disk while writing: the prompt shows error 61; Abort leaves no file
// and no temporary one.
TEST_F(Archivos, DiscoLlenoAbortado) {
  Prepara(1000);  // about 120 KB
  std::string carpeta = salida_.ruta() + "/pequeno";
  fs::create_directory(carpeta);
  std::string ruta = carpeta + "/salida.txt";
  std::string razon;
  auto montaje = Montaje::Tmpfs(carpeta, "size=64k", false, razon);
  std::vector<InterlocutorGuion::Aviso> avisos;
  bool resultado = true;
  if (montaje) {
    InterlocutorGuion io;  // Abort
    resultado = Contable(cfg_, CnnPar_, io, ruta);
    avisos = io.avisos;
  } else {
    // No mount here: a file size limit in a child process does the same.
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit lim{64 * 1024, 64 * 1024};
      ::setrlimit(RLIMIT_FSIZE, &lim);
      InterlocutorGuion io;
      bool r = Contable(cfg_, CnnPar_, io, ruta);
      int numero = io.avisos.empty() ? 0 : io.avisos[0].numero;
      [[maybe_unused]] auto n = ::write(tubo[1], &numero, sizeof numero);
      ::_exit(r ? 1 : 0);
    }
    ::close(tubo[1]);
    int numero = 0;
    ASSERT_EQ(::read(tubo[0], &numero, sizeof numero), static_cast<ssize_t>(sizeof numero));
    ::close(tubo[0]);
    int estado = 0;
    ::waitpid(hijo, &estado, 0);
    ASSERT_TRUE(WIFEXITED(estado));
    resultado = WEXITSTATUS(estado) == 1;
    avisos.push_back({numero, DescripcionClasica(numero)});
  }
  EXPECT_FALSE(resultado);
  ASSERT_FALSE(avisos.empty());
  EXPECT_EQ(avisos[0].numero, ErrDiscoLleno) << Texto(avisos);
  EXPECT_FALSE(Existe(ruta));
  EXPECT_TRUE(fs::is_empty(carpeta)) << "no temporary file left";
  montaje.reset();
  NadaMasPerdido();
}

// Space freed while the prompt is shown: Retry goes on and the file comes
// out whole, every byte once.
TEST_F(Archivos, DiscoLlenoReintentado) {
  Prepara(1000);
  std::string carpeta = salida_.ruta() + "/pequeno";
  fs::create_directory(carpeta);
  std::string ruta = carpeta + "/salida.txt";
  std::string razon;
  auto montaje = Montaje::Tmpfs(carpeta, "size=256k", false, razon);
  if (montaje) {
    std::string relleno = carpeta + "/relleno";
    Escribe(relleno, std::string(200 * 1024, 'x'));
    InterlocutorAccion io([&](int numero, const std::string&) {
      if (numero != ErrDiscoLleno) return Respuesta::Abortar;
      fs::remove(relleno);
      return Respuesta::Reintentar;
    });
    EXPECT_TRUE(Contable(cfg_, CnnPar_, io, ruta));
    ASSERT_FALSE(io.avisos.empty());
    for (const auto& a : io.avisos) EXPECT_EQ(a.numero, ErrDiscoLleno) << a.descripcion;
  } else {
    // No mount here: a file size limit in a child process, raised while the
    // prompt is shown.
    pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit lim{64 * 1024, RLIM_INFINITY};
      ::setrlimit(RLIMIT_FSIZE, &lim);
      int llenos = 0;
      InterlocutorAccion io([&](int numero, const std::string&) {
        if (numero != ErrDiscoLleno) return Respuesta::Abortar;
        ++llenos;
        rlimit sin{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &sin);
        return Respuesta::Reintentar;
      });
      bool r = Contable(cfg_, CnnPar_, io, ruta);
      ::_exit(r && llenos >= 1 && llenos == static_cast<int>(io.avisos.size()) ? 0 : 1);
    }
    int estado = 0;
    ::waitpid(hijo, &estado, 0);
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << "the run after Retry did not end well";
  }
  EXPECT_TRUE(Lee(ruta) == referencia_) << "the file after Retry is the whole file";
  EXPECT_FALSE(AbiertoAqui(ruta));
  montaje.reset();
  NadaMasPerdido();
}

}  // namespace
}  // namespace velorina::fallos
