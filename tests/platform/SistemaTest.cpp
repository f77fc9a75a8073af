// The calls that differ between the systems, on real files: bytes go in and
// come back unchanged, a file is replaced in one step, a name beyond ASCII
// is the same file everywhere, the null device is no console.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <string>

#include "Fixtura.h"
#include "platform/Archivo.h"
#include "platform/Errores.h"
#include "platform/Sistema.h"
#include "platform/Texto.h"

namespace velorina {
namespace {

std::string LeeTodo(const std::string& ruta) {
  Descriptor fd = AbreArchivo(ruta, O_RDONLY);
  std::string r;
  char b[7];  // small reads: a byte that ended a read early would show
  while (std::size_t n = LeeAlgo(fd.fd(), b, sizeof b, ruta)) r.append(b, n);
  return r;
}

void EscribeArchivo(const std::string& ruta, const std::string& bytes) {
  Descriptor fd = AbreArchivo(ruta, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::size_t hecho = 0;
  EscribeTodo(fd.fd(), bytes, hecho, ruta);
  fd.Cierra(ruta);
}

class SistemaTest : public ::testing::Test {
 protected:
  prueba::DirTemporal tmp_{"sistema"};
  std::string En(const std::string& nombre) const { return tmp_.ruta() + SEP + nombre; }
};

TEST_F(SistemaTest, LosBytesVuelvenComoSeEscribieron) {
  // CR LF, a lone LF, Ctrl-Z and every other byte value.
  std::string bytes = "linea\r\notra\nfin\x1A" "despues\r";
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  EscribeArchivo(En("bytes.txt"), bytes);
  EXPECT_EQ(LeeTodo(En("bytes.txt")), bytes);
  sistema::Info info;
  ASSERT_EQ(sistema::Consulta(En("bytes.txt"), info), 0);
  EXPECT_TRUE(info.normal);
  EXPECT_EQ(info.tamano, static_cast<std::int64_t>(bytes.size()));
}

TEST_F(SistemaTest, ReemplazaUnArchivoQueExiste) {
  EscribeArchivo(En("destino.txt"), "viejo");
  EscribeArchivo(En("nuevo.txt"), "nuevo\r\n");
  ASSERT_EQ(sistema::Reemplaza(En("nuevo.txt"), En("destino.txt")), 0);
  EXPECT_EQ(LeeTodo(En("destino.txt")), "nuevo\r\n");
  sistema::Info info;
  EXPECT_NE(sistema::Consulta(En("nuevo.txt"), info), 0);
}

TEST_F(SistemaTest, UnNombreConEñeEsElMismoArchivo) {
  const std::string carpeta = En("Año");
  ASSERT_EQ(sistema::CreaCarpeta(carpeta, 0700), 0);
  EscribeArchivo(carpeta + SEP + "movi.ini", "{TYPE}=JET\r\n");
  sistema::Info info;
  ASSERT_EQ(sistema::Consulta(carpeta, info), 0);
  EXPECT_TRUE(info.carpeta);
  const auto nombres = sistema::Nombres(tmp_.ruta());
  EXPECT_NE(std::find(nombres.begin(), nombres.end(), "Año"), nombres.end());
  EXPECT_EQ(LeeTodo(carpeta + SEP + "movi.ini"), "{TYPE}=JET\r\n");
  // A missing file in it is a missing file, not a missing path.
  EXPECT_EQ(prueba::NumeroDe([&] { AbreArchivo(carpeta + SEP + "falta.ini", O_RDONLY); }), ErrArchivoNoEncontrado);
}

TEST_F(SistemaTest, LecturaYEscrituraEnUnaPosicion) {
  EscribeArchivo(En("pos.bin"), std::string(64, '.'));
  Descriptor fd = AbreArchivo(En("pos.bin"), O_RDWR);
  ASSERT_EQ(sistema::EscribeEn(fd.fd(), "abc", 3, 40), 3);
  char b[5] = {};
  ASSERT_EQ(sistema::LeeEn(fd.fd(), b, 5, 39), 5);
  EXPECT_EQ(std::string(b, 5), ".abc.");
  EXPECT_EQ(sistema::LeeEn(fd.fd(), b, 5, 64), 0);  // at the end
  ASSERT_EQ(sistema::Trunca(fd.fd(), 41), 0);
  sistema::Info info;
  ASSERT_EQ(sistema::ConsultaFd(fd.fd(), info), 0);
  EXPECT_EQ(info.tamano, 41);
}

TEST_F(SistemaTest, ElDispositivoNuloNoEsUnaConsola) {
  Descriptor fd = AbreArchivo(sistema::kNulo, O_WRONLY);
  EXPECT_FALSE(sistema::EsConsola(fd.fd()));
  sistema::Info info;
  ASSERT_EQ(sistema::Consulta(sistema::kNulo, info), 0);
  EXPECT_FALSE(info.normal);
  EXPECT_FALSE(info.carpeta);
}

}  // namespace
}  // namespace velorina
