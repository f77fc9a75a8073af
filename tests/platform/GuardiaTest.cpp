#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Fixtura.h"
#include "platform/Archivo.h"
#include "platform/Aviso.h"
#include "platform/Errores.h"
#include "InterlocutorGuion.h"

using namespace velorina;

namespace {

// A small procedure of several steps: it opens a file, writes three lines
// (the second fails `fallos` times) and closes it. Abort closes the file and
// leaves with false.
struct Procedimiento {
  int fallos = 0;
  std::vector<std::string> hechos;
  int fdAbierto = -1;

  bool Corre(Interlocutor& yo, const std::string& ruta) {
    Guardia g(yo);
    Descriptor fd;
    try {
      g.Paso([&] { fd = AbreArchivo(ruta, O_WRONLY | O_CREAT | O_TRUNC, 0600); });
      fdAbierto = fd.fd();
      for (const char* linea : {"uno\r\n", "dos\r\n", "tres\r\n"}) {
        g.Paso([&] {
          if (std::string(linea) == "dos\r\n" && fallos > 0) {
            --fallos;
            throw ErrorClasico(ErrDispositivoES);
          }
          std::size_t hecho = 0;
          EscribeTodo(fd.fd(), linea, hecho);
          hechos.push_back(linea);
        });
      }
      g.Paso([&] { fd.Cierra(); });
    } catch (const Abortado&) {
      fd.CierraCallado();  // the abort action
      return false;
    }
    return true;
  }
};

std::string Contenido(const std::string& ruta) {
  std::string r;
  Descriptor fd = AbreArchivo(ruta, O_RDONLY);
  char b[256];
  while (std::size_t n = LeeAlgo(fd.fd(), b, sizeof b)) r.append(b, n);
  return r;
}

bool EstaAbierto(int fd) { return fd >= 0 && ::fcntl(fd, F_GETFD) != -1; }

class GuardiaTest : public ::testing::Test {
 protected:
  prueba::DirTemporal tmp_{"guardia"};
  std::string dir_ = tmp_.ruta(), ruta_ = dir_ + "/salida.txt";
};

TEST_F(GuardiaTest, CadaRespuesta) {
  struct Caso {
    Respuesta respuesta;
    bool resultado;
    std::string archivo;
  };
  const Caso casos[] = {
      {Respuesta::Reintentar, true, "uno\r\ndos\r\ntres\r\n"},  // the step runs again
      {Respuesta::Ignorar, true, "uno\r\ntres\r\n"},            // the step is skipped
      {Respuesta::Abortar, false, "uno\r\n"},                   // the abort action runs
  };
  for (const auto& c : casos) {
    InterlocutorGuion yo;
    yo.respuestas = {c.respuesta};
    Procedimiento p;
    p.fallos = 1;
    EXPECT_EQ(p.Corre(yo, ruta_), c.resultado);
    ASSERT_EQ(yo.avisos.size(), 1u);
    EXPECT_EQ(yo.avisos[0].numero, 57);
    EXPECT_EQ(yo.avisos[0].descripcion, "Error de E/S en el dispositivo");
    EXPECT_EQ(Contenido(ruta_), c.archivo);
    EXPECT_FALSE(EstaAbierto(p.fdAbierto)) << "the file must be closed on every path";
  }
}

TEST_F(GuardiaTest, ReintentarHastaQueSale) {
  InterlocutorGuion yo;
  yo.porDefecto = Respuesta::Reintentar;
  Procedimiento p;
  p.fallos = 3;
  EXPECT_TRUE(p.Corre(yo, ruta_));
  EXPECT_EQ(yo.avisos.size(), 3u);
  EXPECT_EQ(Contenido(ruta_), "uno\r\ndos\r\ntres\r\n");
}

TEST_F(GuardiaTest, ErrorAlAbrir) {
  InterlocutorGuion yo;
  Procedimiento p;
  EXPECT_FALSE(p.Corre(yo, dir_ + "/no/existe.txt"));
  ASSERT_EQ(yo.avisos.size(), 1u);
  EXPECT_EQ(yo.avisos[0].numero, 76);
  EXPECT_EQ(yo.avisos[0].descripcion, "No se encontró la ruta de acceso: '" + dir_ + "/no/existe.txt'");
}

// A loop whose test fails once: Ignore goes on with the steps that the test
// guards, so the body runs for that turn too.
TEST(Guardia, PruebaDeBucleQueFallaIgnorada) {
  InterlocutorGuion yo;
  yo.respuestas = {Respuesta::Ignorar};
  Guardia g(yo);
  int i = 0, vueltas = 0;
  while (g.Prueba([&] {
    if (i == 2) {
      ++i;
      throw ErrorClasico(ErrTiposIncompatibles);
    }
    return i < 5;
  })) {
    g.Paso([&] { ++vueltas; });
    ++i;
  }
  // i: 0 1 pass, 2 fails (ignored, body runs), 4 passes, 5 ends.
  EXPECT_EQ(vueltas, 4);
  ASSERT_EQ(yo.avisos.size(), 1u);
  EXPECT_EQ(yo.avisos[0].numero, 13);
}

// Omitir once for a failure that repeats: the same step failing the same way
// is skipped without asking again; another step, another error, or a new
// Guardia (a new run) asks.
TEST(Guardia, OmitirSePreguntaUnaVezPorPasoYFalla) {
  InterlocutorGuion yo;
  yo.porDefecto = Respuesta::Ignorar;
  Guardia g(yo);
  int corridas = 0;
  for (int i = 0; i < 100; ++i) {
    EXPECT_FALSE(g.Paso([&] {
      ++corridas;
      throw ErrorClasico(ErrNombreArchivo, "/x/salida.txt");
    }));
    EXPECT_FALSE(g.Paso([&] { throw ErrorClasico(i < 50 ? ErrUsoInvalidoNull : ErrTiposIncompatibles); }));
    EXPECT_TRUE(g.Prueba([&]() -> bool { throw ErrorClasico(ErrUsoInvalidoNull); }));
  }
  EXPECT_EQ(corridas, 100) << "the step is tried every time";
  ASSERT_EQ(yo.avisos.size(), 4u);
  EXPECT_EQ(yo.avisos[0].descripcion, "Nombre o número de archivo incorrecto: '/x/salida.txt'");
  EXPECT_EQ(yo.avisos[1].numero, 94);
  EXPECT_EQ(yo.avisos[2].numero, 94);  // the test, another step
  EXPECT_EQ(yo.avisos[3].numero, 13);  // the same step, another failure

  // Retry is never remembered.
  InterlocutorGuion otro;
  otro.respuestas = {Respuesta::Reintentar, Respuesta::Ignorar, Respuesta::Ignorar};
  Guardia h(otro);
  int veces = 0;
  for (int i = 0; i < 3; ++i) h.Paso([&] {
      ++veces;
      throw ErrorClasico(ErrDiscoLleno);
    });
  EXPECT_EQ(otro.avisos.size(), 2u);  // Retry, then Ignore; then silent
  EXPECT_EQ(veces, 4);

  // A move to the next row is asked every time.
  InterlocutorGuion cada;
  cada.porDefecto = Respuesta::Ignorar;
  Guardia k(cada);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(k.Avanza([] { throw ErrorClasico(ErrDispositivoES); }));
  EXPECT_EQ(cada.avisos.size(), 3u);
}

TEST(Guardia, PruebaReintentadaSeEvaluaDeNuevo) {
  InterlocutorGuion yo;
  yo.respuestas = {Respuesta::Reintentar};
  Guardia g(yo);
  int veces = 0;
  bool r = g.Prueba([&] {
    if (++veces == 1) throw ErrorClasico(ErrUsoInvalidoNull);
    return false;
  });
  EXPECT_FALSE(r);
  EXPECT_EQ(veces, 2);
}

TEST(Guardia, AbortarEnUnaPrueba) {
  InterlocutorGuion yo;
  Guardia g(yo);
  EXPECT_THROW(g.Prueba([]() -> bool { throw ErrorClasico(ErrDesbordamiento); }), Abortado);
  EXPECT_EQ(yo.avisos.at(0).numero, 6);
}

TEST(Guardia, SinMemoriaEsError7) {
  InterlocutorGuion yo;
  yo.respuestas = {Respuesta::Ignorar};
  Guardia g(yo);
  EXPECT_FALSE(g.Paso([] { throw std::bad_alloc(); }));
  ASSERT_EQ(yo.avisos.size(), 1u);
  EXPECT_EQ(yo.avisos[0].numero, 7);
  EXPECT_EQ(yo.avisos[0].descripcion, "Memoria insuficiente");
}

// A step that fails and is ignored leaves a value as it was before. (GCC 12
// once dropped the initial value of such a local at -O2.)
struct Par {
  long long a = 7;
};
[[gnu::noinline]] Par LeePar(bool falla) {
  if (falla) throw ErrorClasico(ErrUsoInvalidoNull);
  return Par{1};
}

TEST(Guardia, ValorIgnoradoConservaElAnterior) {
  InterlocutorGuion yo;
  yo.porDefecto = Respuesta::Ignorar;
  Guardia g(yo);
  Par p;
  g.Paso([&] { p = LeePar(true); });
  EXPECT_EQ(p.a, 7);
  g.Paso([&] { p = LeePar(false); });
  EXPECT_EQ(p.a, 1);
}

TEST(Guardia, PreguntaSiNoDelGuion) {
  InterlocutorGuion yo;
  yo.siNo = {true};
  EXPECT_TRUE(yo.PreguntaSiNo("T", "¿?"));
  EXPECT_FALSE(yo.PreguntaSiNo("T", "¿?"));
  ASSERT_EQ(yo.preguntas.size(), 2u);
  EXPECT_EQ(yo.preguntas[0].titulo, "T");
}

}  // namespace
