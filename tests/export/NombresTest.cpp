// Output and data folders as a Spanish desk names them ("Contabilidad Año
// 2026", "José"): the replace question, device names, read-only targets and
// the data files, each through the seam on Windows (under Wine) and Linux.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "Fixtura.h"
#include "export/Escritor.h"
#include "export/Medida.h"
#include "export/Salida.h"
#include "platform/Sistema.h"
#include "platform/Texto.h"
#include "platform/db/Conexion.h"
#include "InterlocutorGuion.h"

namespace velorina {
namespace {

class NombresConAcentos : public ::testing::Test {
 protected:
  void SetUp() override {
    carpeta_ = tmp_.ruta() + SEP + "Contabilidad Año 2026";
    ASSERT_EQ(sistema::CreaCarpeta(carpeta_, 0755), 0);
    ASSERT_EQ(sistema::CreaCarpeta(carpeta_ + SEP + "José ñ", 0755), 0);
  }
  std::string En(const std::string& nombre) const { return carpeta_ + SEP + "José ñ" + SEP + nombre; }
  // The replace question's step alone, as both engines take it first.
  bool Acepta(const std::string& ruta, InterlocutorGuion& yo) {
    MdMovi cfg;
    Conexion par;
    ContextoExportacion ctx{cfg, par, {}, yo};
    Guardia g(yo);
    try {
      motor::AceptaReemplazo(g, ctx, "Archivo de Contabilidad", ruta);
      return true;
    } catch (const motor::Detenida&) {
      return false;
    } catch (const Abortado&) {
      return false;
    }
  }
  // Windows' R attribute, or no write permission for anyone; undone so that
  // the folder can go.
  static void SoloLectura(const std::string& ruta, bool si = true) {
#ifdef _WIN32
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, ruta.c_str(), -1, nullptr, 0);
    std::wstring ancho(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, ruta.c_str(), -1, ancho.data(), n);
    ASSERT_TRUE(::SetFileAttributesW(ancho.c_str(), si ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL));
#else
    ASSERT_EQ(::chmod(ruta.c_str(), si ? 0444 : 0644), 0);
#endif
  }
  prueba::DirTemporal tmp_{"nombres"};
  std::string carpeta_;
};

// Asked in such a folder as in any other; a read-only file is said so.
TEST_F(NombresConAcentos, LaPreguntaDeReemplazoEnUnaCarpetaAño) {
  const std::string ruta = En("Con01012026-31122026");
  InterlocutorGuion yo;
  EXPECT_TRUE(Acepta(ruta, yo));
  EXPECT_TRUE(yo.preguntas.empty());  // nothing there yet

  prueba::Escribe(ruta, "anterior\r\n");
  EXPECT_FALSE(Acepta(ruta, yo));  // No
  ASSERT_EQ(yo.preguntas.size(), 1u);
  EXPECT_EQ(yo.preguntas[0].texto, "El archivo '" + ruta + "' existe !\r\n ¿ Desea reemplazarlo ?");

  SoloLectura(ruta);
  yo.siNo = {true};
  EXPECT_TRUE(Acepta(ruta, yo));
  ASSERT_EQ(yo.preguntas.size(), 2u);
  EXPECT_EQ(yo.preguntas[1].texto,
            "El archivo '" + ruta + "' existe y es de sólo lectura !\r\n ¿ Desea reemplazarlo ?");
  SoloLectura(ruta, false);
}

// Windows keeps these names for devices, with any extension and in any case:
// refused before the run, naming the file. Elsewhere they are plain names.
TEST_F(NombresConAcentos, NombresDeDispositivoRechazadosAntesDeEmpezar) {
  struct Caso {
    const char* nombre;
    const char* dispositivo;  // on Windows
  };
  for (const Caso& c : {Caso{"con.txt", "CON"}, Caso{"CON", "CON"}, Caso{"Prn.Con01", "PRN"}, Caso{"aux", "AUX"},
                        Caso{"nul.txt", "NUL"}, Caso{"COM1", "COM1"}, Caso{"com9.dat", "COM9"},
                        Caso{"lpt1.txt", "LPT1"}, Caso{"LPT9", "LPT9"}, Caso{"con .txt", "CON"},
                        Caso{"consola.txt", ""}, Caso{"COM10", ""}, Caso{"LPT0", ""}, Caso{"Año.txt", ""},
                        Caso{"nul-ano.txt", ""}}) {
    SCOPED_TRACE(c.nombre);
#ifdef _WIN32
    const std::string esperado = c.dispositivo;
#else
    const std::string esperado;
#endif
    const std::string ruta = En(c.nombre);
    EXPECT_EQ(sistema::NombreDispositivo(ruta), esperado);
    InterlocutorGuion yo;
    const bool sigue = Acepta(ruta, yo);
    EXPECT_EQ(sigue, esperado.empty());
    if (esperado.empty()) {
      EXPECT_TRUE(yo.avisos.empty());
      continue;
    }
    ASSERT_EQ(yo.avisos.size(), 1u);
    EXPECT_EQ(yo.avisos[0].numero, ErrNombreArchivo);
    EXPECT_EQ(yo.avisos[0].descripcion, "Nombre o número de archivo incorrecto: '" + ruta + "': " + esperado +
                                            " es el nombre de un dispositivo de Windows, no puede ser un archivo. "
                                            "Elija otro nombre.");
    EXPECT_TRUE(yo.preguntas.empty());
  }
}

// Replaced after the question, the file keeps its read-only mark (Windows'
// R attribute, no write permission on Linux).
TEST_F(NombresConAcentos, UnArchivoDeSoloLecturaLoSigueSiendo) {
  const std::string ruta = En("Cre01012026-31122026");
  prueba::Escribe(ruta, "anterior\r\n");
  SoloLectura(ruta);
  {
    ArchivoSalida a;
    ASSERT_TRUE(a.Abre(ruta));
    a.EscribeLinea("nueva línea");
    a.Cierra();
  }
  EXPECT_EQ(prueba::Lee(ruta), "nueva l\xEDnea\r\n");
  sistema::Info info;
  ASSERT_EQ(sistema::Consulta(ruta, info), 0);
  EXPECT_TRUE(motor::EsSoloLectura(info));
  const auto nombres = sistema::Nombres(carpeta_ + SEP + "José ñ");
  EXPECT_EQ(nombres.size(), 3u);  // ".", ".." and the file: no temporary file left
  SoloLectura(ruta, false);
}

// The data directory's files, Access and the stand-in, read from such a folder.
TEST_F(NombresConAcentos, LosDatosEnUnaCarpetaAño) {
  prueba::Fixtura f;
  for (auto crea : {+[](const prueba::Fixtura& x, const std::string& d) { return prueba::CreaDatosSqlite(x, d); },
                    +[](const prueba::Fixtura& x, const std::string& d) { return prueba::CreaDatosJet(x, d); }}) {
    const std::string datos = En("datos");
    const MdMovi cfg = crea(f, datos);
    for (const char* base : {"dbpar.mdb", "dbcon26.mdb", "dbmov26.mdb"}) {
      SCOPED_TRACE(base);
      Conexion cnn;
      EXPECT_EQ(prueba::NumeroDe([&] { cnn.Open(ArmaConexion(cfg, base)); }), 0);
    }
  }
}

}  // namespace
}  // namespace velorina
