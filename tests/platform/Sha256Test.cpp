// SHA-256 against the standard test vectors, fed whole and in uneven pieces.
#include <gtest/gtest.h>

#include <string>

#include "Fixtura.h"
#include "platform/Errores.h"
#include "platform/Sha256.h"

using velorina::Sha256;

namespace {

TEST(Sha256, VectoresNormalizados) {
  struct Caso {
    std::string mensaje;
    const char* digesto;
  };
  const Caso casos[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // With the processor's SHA instructions where it has them, and without.
  const bool acelerado = Sha256::Acelerado();
  for (bool usa : {true, false}) {
    for (const Caso& c : casos) {
      Sha256::UsaAceleracion(usa);
      SCOPED_TRACE(Sha256::Acelerado() ? "con instrucciones SHA" : "sin instrucciones SHA");
      EXPECT_EQ(Sha256::De(c.mensaje), c.digesto) << c.mensaje.size();
      // Pieces that cross the 64-byte blocks everywhere, one byte among them.
      for (std::size_t trozo : {1u, 63u, 997u}) {
        if (trozo == 1 && c.mensaje.size() > 1000) continue;
        Sha256 h;
        for (std::size_t i = 0; i < c.mensaje.size(); i += trozo)
          h.Actualiza(std::string_view(c.mensaje).substr(i, trozo));
        EXPECT_EQ(h.Final(), c.digesto) << c.mensaje.size() << " en trozos de " << trozo;
      }
    }
  }
  Sha256::UsaAceleracion(acelerado);
  // Final starts over: the same object gives the next message's digest.
  Sha256 h;
  h.Actualiza("xyz");
  h.Final();
  h.Actualiza("abc");
  EXPECT_EQ(h.Final(), casos[1].digesto);
}

TEST(Sha256, DeUnArchivo) {
  velorina::prueba::DirTemporal dir("sha-año");
  const std::string ruta = dir.ruta() + "/peña.txt";
  velorina::prueba::Escribe(ruta, std::string(300000, 'a') + "abc");
  Sha256 h;
  h.Actualiza(std::string(300000, 'a') + "abc");
  EXPECT_EQ(Sha256::DeArchivo(ruta), h.Final());
  EXPECT_EQ(velorina::prueba::NumeroDe([&] { Sha256::DeArchivo(ruta + ".no"); }), velorina::ErrArchivoNoEncontrado);
}

}  // namespace
