#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Fixtura.h"
#include "export/Escritor.h"
#include "platform/Errores.h"

using namespace velorina;

namespace {

class Salida : public ::testing::Test {
 protected:
  std::string Bytes() const { return prueba::Lee(ruta_); }
  prueba::DirTemporal tmp_{"escritor"};
  std::string dir_ = tmp_.ruta(), ruta_ = dir_ + "/salida.txt";
};

using prueba::NumeroDe;

TEST_F(Salida, Windows1252YCrLf) {
  ArchivoSalida a;
  a.Abre(ruta_);
  EXPECT_TRUE(a.Abierto());
  for (const char* linea : {"ñ", "é", "€", "中", "", "Año € 中 ok"}) a.EscribeLinea(linea);
  a.Cierra();
  EXPECT_FALSE(a.Abierto());
  EXPECT_EQ(Bytes(), "\xF1\r\n\xE9\r\n\x80\r\n?\r\n\r\nA\xF1o \x80 ? ok\r\n");
}

TEST_F(Salida, MuchasLineasCruzanElBufer) {
  std::string esperado;
  {
    ArchivoSalida a;
    a.Abre(ruta_);
    for (int i = 0; i < 20000; ++i) {
      std::string linea = std::to_string(i) + std::string(i % 97, 'x') + "ñ";
      a.EscribeLinea(linea);
      esperado += std::to_string(i) + std::string(i % 97, 'x') + "\xF1\r\n";
    }
    a.EscribeLinea(std::string(200000, 'L'));  // longer than the buffer
    esperado += std::string(200000, 'L') + "\r\n";
    a.Cierra();
  }
  EXPECT_EQ(Bytes(), esperado);
}

// The temporary files left in the folder.
std::vector<std::string> Temporales(const std::string& dir) {
  std::vector<std::string> r;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.size() > 8 && n[0] == '.' && n.substr(n.size() - 8) == ".parcial") r.push_back(n);
  }
  return r;
}

// Until Cierra the old file stays as it was and the lines go to a hidden
// temporary file beside it; without Cierra (an Abort) the temporary file goes.
TEST_F(Salida, TemporalHastaCerrar) {
  std::ofstream(ruta_) << "contenido anterior\r\n";
  ::chmod(ruta_.c_str(), 0640);
  {
    ArchivoSalida a;
    a.Abre(ruta_);
    a.EscribeLinea("uno");
    a.EscribeLinea("dos");
    ASSERT_EQ(Temporales(dir_).size(), 1u);
    EXPECT_EQ(a.temporal(), dir_ + "/" + Temporales(dir_)[0]);
    EXPECT_EQ(a.temporal().rfind(dir_ + "/.salida.txt.", 0), 0u) << a.temporal();
  }  // as after an Abort
  EXPECT_EQ(Bytes(), "contenido anterior\r\n");
  EXPECT_TRUE(Temporales(dir_).empty());
  {
    ArchivoSalida a;
    a.Abre(ruta_);
    a.EscribeLinea("uno");
    EXPECT_EQ(Bytes(), "contenido anterior\r\n");
    a.Cierra();
    EXPECT_TRUE(a.temporal().empty());
  }
  EXPECT_EQ(Bytes(), "uno\r\n");
  EXPECT_TRUE(Temporales(dir_).empty());
  struct stat st;
  ASSERT_EQ(::stat(ruta_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "a replaced file keeps its permissions";
  {
    ArchivoSalida a;
    a.Abre(ruta_);
    a.Cierra();
  }
  EXPECT_EQ(Bytes(), "");
  EXPECT_EQ(NombreTemporal("/a/b/Con.txt", "Xy12Zw"), "/a/b/.Con.txt.Xy12Zw.parcial");
}

// Through a symbolic link the file it names gets the lines; the link stays.
TEST_F(Salida, EnlaceSimbolico) {
  const std::string real = dir_ + "/real.txt", enlace = dir_ + "/enlace.txt";
  std::ofstream(real) << "viejo";
  std::filesystem::create_symlink(real, enlace);
  ArchivoSalida a;
  a.Abre(enlace);
  a.EscribeLinea("nuevo");
  a.Cierra();
  EXPECT_TRUE(std::filesystem::is_symlink(enlace));
  EXPECT_EQ(prueba::Lee(real), "nuevo\r\n");
}

// A device is written as it is: nothing is created beside it, nothing renamed.
TEST_F(Salida, DispositivoSinTemporal) {
  ArchivoSalida a;
  a.Abre("/dev/null");
  EXPECT_TRUE(a.temporal().empty());
  a.EscribeLinea("nada");
  a.Cierra();
  EXPECT_TRUE(Temporales("/dev").empty());
  struct stat st;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A folder that takes no new file but holds a writable target: the lines go
// to a temporary file in $TMPDIR, copied over the target only by Cierra; not
// closed, the target stays as it was. With no temporary folder either, Abre
// says so before anything changes, and AbreEnSitio writes the target itself.
TEST_F(Salida, CarpetaCerradaPasaPorTmp) {
  const std::string carpeta = dir_ + "/cerrada", ruta = carpeta + "/salida.txt";
  std::filesystem::create_directory(carpeta);
  std::ofstream(ruta) << "viejo";
  ::chmod(ruta.c_str(), 0666);
  ::chmod(dir_.c_str(), 0755);
  ::chmod(carpeta.c_str(), 0555);
  // Root passes over permission bits: the checks run as nobody.
  auto comoOtro = [](const std::function<int()>& cuerpo) {
    return prueba::EnProcesoHijo([&] {
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 10;
      return cuerpo();
    });
  };
  const std::string tmp = std::filesystem::temp_directory_path().string();
  EXPECT_EQ(comoOtro([&] {
              {
                ArchivoSalida a;
                if (!a.Abre(ruta)) return 11;
                if (a.temporal().rfind(tmp + "/.salida.txt.", 0) != 0) return 12;
                a.EscribeLinea("a medias");
                if (prueba::Lee(ruta) != "viejo") return 13;
                const std::string temporal = a.temporal();
                a.Descarta();
                if (prueba::Lee(ruta) != "viejo" || std::filesystem::exists(temporal) || a.Tocado()) return 14;
              }
              ArchivoSalida b;
              if (!b.Abre(ruta)) return 15;
              b.EscribeLinea("nuevo");
              b.Cierra();
              return b.temporal().empty() && b.Tocado() ? 0 : 16;
            }),
            0);
  EXPECT_EQ(prueba::Lee(ruta), "nuevo\r\n");
  EXPECT_EQ(comoOtro([&] {
              ::setenv("TMPDIR", "/no/existe", 1);
              ArchivoSalida a;
              if (a.Abre(ruta)) return 17;
              if (a.Tocado() || prueba::Lee(ruta) != "nuevo\r\n") return 18;
              a.AbreEnSitio();
              a.EscribeLinea("en su lugar");
              a.Cierra();
              return 0;
            }),
            0);
  EXPECT_EQ(prueba::Lee(ruta), "en su lugar\r\n");
  // With neither the folder nor the file writable: 70, naming the file.
  ::chmod(ruta.c_str(), 0444);
  EXPECT_EQ(comoOtro([&] {
              ArchivoSalida b;
              try {
                b.Abre(ruta);
                return 12;
              } catch (const ErrorEjecucion& e) {
                return e.numero() == 70 && e.descripcion() == "Permiso denegado: '" + ruta + "'" ? 0 : 13;
              }
            }),
            0);
  ::chmod(carpeta.c_str(), 0755);
  EXPECT_EQ(prueba::Lee(ruta), "en su lugar\r\n");
  EXPECT_TRUE(Temporales(carpeta).empty());
}

TEST_F(Salida, ErroresAlAbrir) {
  ArchivoSalida a;
  EXPECT_EQ(NumeroDe([&] { a.Abre(dir_); }), 75);  // a folder
  const std::string falta = dir_ + "/no/salida.txt";
  try {
    a.Abre(falta);
    ADD_FAILURE();
  } catch (const ErrorEjecucion& e) {
    EXPECT_EQ(e.numero(), 76);
    EXPECT_EQ(e.descripcion(), "No se encontró la ruta de acceso: '" + falta + "'");
  }
  EXPECT_FALSE(a.Abierto());
  EXPECT_EQ(NumeroDe([&] { a.EscribeLinea("x"); }), 52);
  EXPECT_EQ(NumeroDe([&] { a.Cierra(); }), 0);
  EXPECT_TRUE(Temporales(dir_).empty());
}

TEST_F(Salida, DiscoLleno) {
  ArchivoSalida a;
  a.Abre("/dev/full");
  a.EscribeLinea("uno");
  EXPECT_EQ(NumeroDe([&] { a.Cierra(); }), 61);
  EXPECT_TRUE(a.Abierto());  // a retry may go on
  EXPECT_EQ(NumeroDe([&] { a.Cierra(); }), 61);
}

// A file size limit: EFBIG instead of the SIGXFSZ that would end the process,
// the lines written before the error stay in the temporary file, and a retry after the limit is
// lifted goes on where the write stopped, without repeating anything.
TEST_F(Salida, LimiteDeTamano) {
  EXPECT_EQ(prueba::EnProcesoHijo([&] {
              rlimit lim{};
              ::getrlimit(RLIMIT_FSIZE, &lim);
              lim.rlim_cur = 100000;
              if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 10;
              std::string esperado;
              ArchivoSalida a;
              a.Abre(ruta_);
              int numero = 0;
              int i = 0;
              for (; i < 5000 && numero == 0; ++i) {
                std::string linea = "linea " + std::to_string(i) + std::string(40, '.');
                numero = NumeroDe([&] { a.EscribeLinea(linea); });
                if (numero == 0) esperado += linea + "\r\n";
              }
              if (numero != 61) return 11;
              struct stat st;
              if (::stat(a.temporal().c_str(), &st) != 0 || st.st_size != 100000) return 12;
              if (esperado.compare(0, 100000, prueba::Lee(a.temporal())) != 0) return 13;
              lim.rlim_cur = lim.rlim_max;
              if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 14;
              if (NumeroDe([&] { a.Cierra(); }) != 0) return 15;
              if (Bytes() != esperado) return 16;
              return 0;
            }),
            0);
}

}  // namespace
