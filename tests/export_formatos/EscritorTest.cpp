/*
 * Checks ArchivoSalida, the line writer behind the exports. It converts text to a single-byte code
 * page and ends each line with CR LF, and it carries lines across its buffer. Opening truncates
 * the file, and destroying the writer without Cierra still keeps the lines already written. The
 * tests also cover the error numbers for paths that cannot be opened, for a full device and for a
 * file size limit. NumeroDe gives 0 when the wrapped call raised no error.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

#include "Fixtura.h"
#include "export/Escritor.h"
#include "platform/Errores.h"

using namespace velorina;

namespace {

// Each test gets its own temporary folder, and Bytes reads the whole output file back for exact
// byte comparison.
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
  // "中" has no single-byte form and comes out as "?". The empty string still produces its own CR
  // LF.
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
      // Lengths vary with i % 97, so line ends fall at shifting positions in the buffer, and the
      // trailing ñ is converted at each of them. For example, i = 100 gives "100", three x's and
      // ñ.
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

TEST_F(Salida, AbrirVaciaYElDestructorGuarda) {
  // This content must vanish, because Abre truncates.
  std::ofstream(ruta_) << "contenido anterior\r\n";
  {
    ArchivoSalida a;
    a.Abre(ruta_);
    a.EscribeLinea("uno");
    a.EscribeLinea("dos");
  }  // closed without Cierra, as after an Abort: the lines stay
  EXPECT_EQ(Bytes(), "uno\r\ndos\r\n");
  {
    ArchivoSalida a;
    a.Abre(ruta_);
    a.Cierra();
  }
  // Opening and closing with no lines leaves an empty file rather than the previous content.
  EXPECT_EQ(Bytes(), "");
}

TEST_F(Salida, ErroresAlAbrir) {
  ArchivoSalida a;
  // A folder and a path under a missing folder fail with different numbers. Afterwards the writer
  // stays closed, writing raises its own error, and Cierra on a closed writer raises nothing.
  EXPECT_EQ(NumeroDe([&] { a.Abre(dir_); }), 75);  // a folder
  EXPECT_EQ(NumeroDe([&] { a.Abre(dir_ + "/no/salida.txt"); }), 76);
  EXPECT_FALSE(a.Abierto());
  EXPECT_EQ(NumeroDe([&] { a.EscribeLinea("x"); }), 52);
  EXPECT_EQ(NumeroDe([&] { a.Cierra(); }), 0);
}

TEST_F(Salida, DiscoLleno) {
  ArchivoSalida a;
  a.Abre("/dev/full");
  // No error here: the line stays buffered, and the failing write to the device surfaces only when
  // Cierra flushes.
  a.EscribeLinea("uno");
  EXPECT_EQ(NumeroDe([&] { a.Cierra(); }), 61);
  // After a failed Cierra the writer stays open with its data, so calling Cierra again retries the
  // same write.
  EXPECT_TRUE(a.Abierto());  // a retry may go on
  EXPECT_EQ(NumeroDe([&] { a.Cierra(); }), 61);
}

// A file size limit: EFBIG instead of the SIGXFSZ that would end the process,
// the lines written before the error stay, and a retry after the limit is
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
                // Only lines whose EscribeLinea raised no error count as expected output.
                if (numero == 0) esperado += linea + "\r\n";
              }
              if (numero != 61) return 11;
              struct stat st;
              // The file must stop exactly at the limit, so the write that failed had already
              // placed part of its bytes.
              if (::stat(ruta_.c_str(), &st) != 0 || st.st_size != 100000) return 12;
              // The expected text is longer than the file, because lines accepted into the buffer
              // after the last successful flush are not on disk yet. The file must be exactly the
              // first 100000 bytes of what was accepted.
              if (esperado.compare(0, 100000, Bytes()) != 0) return 13;
              // This raises the soft limit to the hard maximum.
              lim.rlim_cur = lim.rlim_max;
              if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 14;
              if (NumeroDe([&] { a.Cierra(); }) != 0) return 15;
              // Cierra resumed at the byte where the failed write stopped, so nothing is doubled
              // and nothing is lost.
              if (Bytes() != esperado) return 16;
              return 0;
            }),
            0);
}

}  // namespace
