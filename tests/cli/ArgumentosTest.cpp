// The argument reader on its own: the history order and the review's option.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/Argumentos.h"

using namespace velorina::cli;

namespace {

// Each case goes through LeeArgumentos and its error text must match exactly. Only when that text
// is empty are the order and the review path compared.
TEST(Argumentos, HistorialYRevision) {
  const std::vector<std::string> fechas = {"--desde", "01-03-2026", "--hasta", "31-03-2026"};
  // Builds an argument list from the order, then the shared March dates, then the case's own
  // options. For example, con("creditos", {"--salida", "c.txt"}) gives creditos --desde 01-03-2026
  // --hasta 31-03-2026 --salida c.txt.
  auto con = [&](const char* orden, std::vector<std::string> resto) {
    std::vector<std::string> a = {orden};
    a.insert(a.end(), fechas.begin(), fechas.end());
    a.insert(a.end(), resto.begin(), resto.end());
    return a;
  };
  // A case that leaves out orden and revision takes Comprobantes and no review path, which is what
  // "sin revisión" expects.
  struct Caso {
    const char* nombre;
    std::vector<std::string> args;
    std::string error;                    // "" when understood
    Orden orden = Orden::Comprobantes;
    std::optional<std::string> revision = std::nullopt;
  };
  // The same message is expected whether the path comes as a separate argument or after "=".
  const std::string sinIni = "historial no usa --ini: el historial está en la carpeta de datos del usuario";
  const Caso casos[] = {
      {"historial", {"historial"}, "", Orden::Historial},
      {"historial con --ini", {"historial", "--ini", "/etc/movi.ini"}, sinIni},
      {"historial con --ini=", {"historial", "--ini=/etc/movi.ini"}, sinIni},
      {"historial con otra cosa", {"historial", "--salida", "x"}, "historial no lleva opciones: '--salida'"},
      {"revisión", con("comprobantes", {"--salida", "mov año.txt", "--revision", "revisión año.csv"}), "",
       Orden::Comprobantes, "revisión año.csv"},
      {"revisión con =", con("comprobantes", {"--salida", "m.txt", "--revision=r.csv"}), "", Orden::Comprobantes,
       "r.csv"},
      {"revisión a la salida estándar", con("comprobantes", {"--salida", "m.txt", "--revision", "-"}), "",
       Orden::Comprobantes, "-"},
      {"sin revisión", con("comprobantes", {"--salida", "m.txt"}), ""},
      {"revisión de créditos", con("creditos", {"--salida", "c.txt", "--revision", "r.csv"}),
       "la opción --revision es solo de comprobantes"},
      {"revisión sin valor", con("comprobantes", {"--salida", "m.txt", "--revision"}), "falta el valor de --revision"},
      {"revisión vacía", con("comprobantes", {"--salida", "m.txt", "--revision="}), "falta la ruta de --revision"},
      {"las dos a la salida estándar", con("comprobantes", {"--salida", "-", "--revision", "-"}),
       "--revision y --salida no pueden ir las dos a la salida estándar"},
      {"la misma ruta", con("comprobantes", {"--salida", "m.txt", "--revision", "m.txt"}),
       "--revision no puede ser la ruta de --salida"},
      {"revisión en conexión", {"conexion", "--tipo", "jet", "--revision", "r.csv"},
       "opción desconocida: '--revision'"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Lectura l = LeeArgumentos(c.args);
    EXPECT_EQ(l.error, c.error);
    // After a failed read, argumentos is not compared, so error cases need no orden or revision.
    if (!c.error.empty()) continue;
    EXPECT_EQ(l.argumentos.orden, c.orden);
    // "-" is kept exactly as written rather than taken as a path, as the case "revisión a la
    // salida estándar" checks.
    EXPECT_EQ(l.argumentos.revision, c.revision);
  }
  // --help after the order still wins.
  EXPECT_TRUE(LeeArgumentos({"historial", "--help"}).argumentos.ayuda);
  // Uso must list the history order on a line of its own and show --revision in brackets as
  // optional.
  const std::string uso = Uso();
  EXPECT_NE(uso.find("  velorina-export historial\n"), std::string::npos) << uso;
  EXPECT_NE(uso.find("[--revision RUTA]"), std::string::npos) << uso;
  // Each line that ends in a newline must be at most 100 bytes. The distance q - p counts bytes,
  // so an accented letter counts as two.
  for (std::size_t p = 0, q; (q = uso.find('\n', p)) != std::string::npos; p = q + 1)
    EXPECT_LE(q - p, 100u) << uso.substr(p, q - p);
}

}  // namespace
