// The rules of the connection options: the checks, in order, and the data
// directory looked up with `*` and `?` as the only wildcards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Fecha.h"
#include "settings/Opciones.h"

using namespace velorina;

namespace {

// Gives each test its own private folder under /tmp, holding subfolders whose names carry
// brackets, a backslash, a space and braces, plus one file datos/dbcon26.mdb, so those characters
// can be checked to match only themselves.
class Disco : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX inside the array itself, so the template must be a writable
    // array and not a string literal.
    char plantilla[] = "/tmp/opcionesXXXXXX";
    ASSERT_NE(::mkdtemp(plantilla), nullptr);
    d_ = plantilla;
    for (const char* c : {"datos", "datos [2024]", "datos 9", "a\\b", "vacia", "con {llaves}"})
      ASSERT_EQ(::mkdir((d_ + "/" + c).c_str(), 0700), 0) << c;
    // The temporary stream writes "x" and closes at the end of the statement, so the file is on
    // disk before any case is checked.
    std::ofstream(d_ + "/datos/dbcon26.mdb") << "x";
  }
  // The path is single-quoted so the shell does not split it at a space.
  void TearDown() override { std::system(("rm -rf '" + d_ + "'").c_str()); }
  std::string d_;
};

TEST_F(Disco, SoloAsteriscoEInterrogacionSonComodines) {
  struct Caso {
    std::string texto;  // after the folder of the test
    bool existe;
  };
  // Each text is appended to the test folder. "/datos [9]" must be false even though "datos 9"
  // exists, which shows the brackets are not read as a class. "/datos/dbcon26.mdb/" is false
  // because a trailing slash asks for a folder and the name is a file.
  const std::vector<Caso> casos = {
      {"/datos", true},
      {"/datos/", true},
      {"/datos/dbcon26.mdb", true},
      {"/datos/dbcon26.mdb/", false},
      {"/nada", false},
      // Brackets and backslashes are themselves (glob() read a class and an escape).
      {"/datos [2024]", true},
      {"/datos [2024]/", true},
      {"/datos [9]", false},
      {"/datos [2024", false},
      {"/a\\b", true},
      {"/ab", false},
      {"/con {llaves}", true},
      // The two wildcards, in any part of the path.
      {"/dat*", true},
      {"/d?tos", true},
      {"/datos/*.mdb", true},
      {"/datos/*.txt", false},
      {"/datos/dbcon??.mdb", true},
      {"/datos/dbcon?.mdb", false},
      {"/*/dbcon26.mdb", true},
      {"/da*s/", true},
      {"/datos [20?4]", true},
      {"/datos [2*]/", true},
      {"/*[9]", false},
      {"/a\\*", true},
      {"/vac?a/*", true},
      {"/nada*/x", false},
      {"/nada/*", false},
  };
  for (const auto& c : casos) EXPECT_EQ(ExisteEnDisco(d_ + c.texto), c.existe) << c.texto;
  // An empty text never counts as existing.
  EXPECT_FALSE(ExisteEnDisco(""));
}

// A relative text is looked up from the working directory.
TEST_F(Disco, RutaRelativa) {
  char antes[4096];
  ASSERT_NE(::getcwd(antes, sizeof antes), nullptr);
  // The results are stored and the old directory is restored before any check, so a failing
  // expectation cannot leave later tests or TearDown running inside the test folder.
  ASSERT_EQ(::chdir(d_.c_str()), 0);
  const bool literal = ExisteEnDisco("datos [2024]");
  const bool comodin = ExisteEnDisco("dat*/dbcon26.mdb");
  const bool falta = ExisteEnDisco("*/nada");
  ASSERT_EQ(::chdir(antes), 0);
  EXPECT_TRUE(literal);
  EXPECT_TRUE(comodin);
  EXPECT_FALSE(falta);
}

TEST_F(Disco, Chequeos) {
  struct Caso {
    const char* nombre;
    std::optional<TipoConexion> tipo;
    std::string servidor, usuario;
    std::optional<RechazoOpcion> rechazo;
  };
  // The strings are compared byte for byte, so the differing case of "Validación" and the trailing
  // space in sinDirectorio must be kept. Both JET rejections point at the Servidor field, because
  // that field holds the data directory.
  const RechazoOpcion sinTipo{"Debe seleccionar el tipo de conexión !", "Mensaje de Validación", CampoOpcion::Tipo};
  const RechazoOpcion sinServidor{"Falta el nombre del SERVIDOR", "Mensaje de validación", CampoOpcion::Servidor};
  const RechazoOpcion sinUsuario{"Falta el nombre del Usuario", "Mensaje de validación", CampoOpcion::Usuario};
  const RechazoOpcion sinDirectorio{"Falta el directorio de datos ", "Mensaje de validación", CampoOpcion::Servidor};
  const RechazoOpcion noExiste{"Directorio de datos no existe!", "Directorio Incorrecto", CampoOpcion::Servidor};
  // The cases show the order of the checks: a missing type is reported even when the fields are
  // filled; blanks count as a filled SQL server and user; JET needs no user; "(local)" as a JET
  // directory fails as not existing.
  const std::vector<Caso> casos = {
      {"sin tipo", std::nullopt, "", "", sinTipo},
      {"sin tipo, campos llenos", std::nullopt, "srv", "u", sinTipo},
      {"sql completo", TipoConexion::SQL, "(local)", "tarnix", std::nullopt},
      {"sql solo blancos", TipoConexion::SQL, "  ", " ", std::nullopt},
      {"sql sin servidor", TipoConexion::SQL, "", "", sinServidor},
      {"sql sin usuario", TipoConexion::SQL, "srv", "", sinUsuario},
      {"jet sin directorio", TipoConexion::JET, "", "u", sinDirectorio},
      {"jet sin usuario", TipoConexion::JET, d_ + "/datos", "", std::nullopt},
      {"jet con corchetes", TipoConexion::JET, d_ + "/datos [2024]", "", std::nullopt},
      {"jet que no existe", TipoConexion::JET, d_ + "/nada", "", noExiste},
      {"jet servidor que no es carpeta", TipoConexion::JET, "(local)", "", noExiste},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto r = ChecaOpciones(c.tipo, c.servidor, c.usuario);
    // This is an ASSERT, so r and c.rechazo are dereferenced below only when both hold a
    // rejection.
    ASSERT_EQ(r.has_value(), c.rechazo.has_value());
    if (!r) continue;
    EXPECT_EQ(r->mensaje, c.rechazo->mensaje);
    EXPECT_EQ(r->titulo, c.rechazo->titulo);
    EXPECT_EQ(r->campo, c.rechazo->campo);
  }
}

TEST(Opciones, ValoresGrabadosYPorDefecto) {
  // For JET a slash is added only when the text lacks one ("/datos" and "/datos/" both give
  // "/datos/"). SQL text is kept as given, even when it is blank. The default JET base name is
  // built from today's date when the test runs.
  EXPECT_EQ(ServidorAGrabar(TipoConexion::JET, "/datos"), "/datos/");
  EXPECT_EQ(ServidorAGrabar(TipoConexion::JET, "/datos/"), "/datos/");
  EXPECT_EQ(ServidorAGrabar(TipoConexion::JET, "datos [2024]"), "datos [2024]/");
  EXPECT_EQ(ServidorAGrabar(TipoConexion::SQL, "srv"), "srv");
  EXPECT_EQ(ServidorAGrabar(TipoConexion::SQL, " "), " ");
  EXPECT_EQ(ServidorPorDefecto(TipoConexion::SQL), "(local)");
  EXPECT_EQ(ServidorPorDefecto(TipoConexion::JET), "");
  EXPECT_EQ(BasePorDefecto(TipoConexion::SQL), "dbcon");
  EXPECT_EQ(BasePorDefecto(TipoConexion::JET), "dbcon" + FormatoAA(Hoy()) + ".mdb");
}

}  // namespace
