// The export history: its lines read back as written, damaged ones are
// skipped, an earlier export of the same days is found, and the file lives
// under the user's data folder, wherever that is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Fixtura.h"
#include "export/Historial.h"
#include "platform/Sistema.h"

using namespace velorina;
namespace h = velorina::historial;

namespace {

// An entry with every field set: its source and output paths hold a backslash, a tab, a newline
// and non-ASCII letters, so writing the line has to escape them and reading it back has to undo
// that.
h::Entrada Ejemplo() {
  h::Entrada e;
  e.cuando = "2026-04-02 10:14:05";
  e.exportacion = h::Exportacion::Comprobantes;
  e.tipo = 2;
  e.desde = {2026, 3, 1};
  e.hasta = {2026, 3, 31};
  e.zona = "zona 03";
  e.origen = "JET /datos/Año 2026\\dbcon26.mdb";
  e.ruta = "/srv/salida/con\tmarzo\n\\año.txt";
  e.registros = 886302;
  e.debitos = *LeeMoneda("1234567.891");
  e.creditos = *LeeMoneda("-0.5");
  e.sha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  return e;
}

// Compares field by field rather than as a whole, so a failed round trip names the field that
// changed.
void Igual(const h::Entrada& a, const h::Entrada& b) {
  EXPECT_EQ(a.cuando, b.cuando);
  EXPECT_EQ(a.exportacion, b.exportacion);
  EXPECT_EQ(a.tipo, b.tipo);
  EXPECT_EQ(a.desde, b.desde);
  EXPECT_EQ(a.hasta, b.hasta);
  EXPECT_EQ(a.zona, b.zona);
  EXPECT_EQ(a.origen, b.origen);
  EXPECT_EQ(a.ruta, b.ruta);
  EXPECT_EQ(a.registros, b.registros);
  EXPECT_EQ(a.debitos, b.debitos);
  EXPECT_EQ(a.creditos, b.creditos);
  EXPECT_EQ(a.sha256, b.sha256);
}

TEST(Historial, LineaDeIdaYVuelta) {
  h::Entrada c = Ejemplo();
  c.exportacion = h::Exportacion::Creditos;
  c.tipo = -1;
  c.zona.clear();
  c.sha256.clear();
  // The second entry has an empty zone and hash and tipo -1, so empty fields must also survive the
  // round trip.
  for (const h::Entrada& e : {Ejemplo(), c}) {
    const std::string l = h::Linea(e);
    // A raw newline would split one entry into two lines of the history file.
    EXPECT_EQ(l.find('\n'), std::string::npos);
    auto leida = h::LeeLinea(l);
    ASSERT_TRUE(leida) << l;
    Igual(*leida, e);
    // A trailing CR, as a CRLF file leaves it, must not spoil the line.
    ASSERT_TRUE(h::LeeLinea(l + "\r"));
  }
  // The exact layout: a "v1" tag, then tab-separated fields in fixed order, ISO dates, and
  // backslash, tab and newline written as \\, \t and \n.
  EXPECT_EQ(h::Linea(Ejemplo()),
            "v1\t2026-04-02 10:14:05\tcomprobantes\t2\t2026-03-01\t2026-03-31\tzona 03\t"
            "JET /datos/Año 2026\\\\dbcon26.mdb\t/srv/salida/con\\tmarzo\\n\\\\año.txt\t886302\t1234567.891\t-0.5\t"
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Historial, LineasDanadasSeSaltan) {
  prueba::DirTemporal dir("historial-año");
  const std::string ruta = dir.ruta() + "/historial.txt";
  const std::string buena = h::Linea(Ejemplo());
  // Replaces field number campo, counting the "v1" tag as field 0; when no tab follows, as with
  // the hash, the rest of the line is replaced.
  auto cambia = [&](std::size_t campo, const std::string& valor) {
    std::string l = buena;
    std::size_t p = 0;
    // Each find lands on a tab, and +1 is the first byte of the next field; for campo 2 this skips
    // two tabs and reaches "comprobantes".
    for (std::size_t k = 0; k < campo; ++k) p = l.find('\t', p) + 1;
    const std::size_t fin = l.find('\t', p);
    return l.replace(p, fin == std::string::npos ? std::string::npos : fin - p, valor);
  };
  // Each line breaks one rule: empty, no tabs, an unknown version, a time without seconds, an
  // unknown export, tipo 7, 30 February, an unknown escape, a count or an amount that is not a
  // number, an uppercase hash, one field too many, or a cut-off line.
  const std::string danadas[] = {
      "",
      "basura",
      cambia(0, "v2"),
      cambia(1, "2026-04-02 10:14"),
      cambia(2, "ventas"),
      cambia(3, "7"),
      cambia(4, "2026-02-30"),
      cambia(8, "mal\\escape"),
      cambia(9, "12x"),
      cambia(10, "uno"),
      cambia(12, "ABC"),
      buena + "\textra",
      buena.substr(0, buena.size() - 10),  // a torn line
  };
  // Only the first line and the CRLF line further down are whole, hence the count of 2.
  std::string bytes = buena + "\n";
  for (const std::string& d : danadas) bytes += d + "\n";
  bytes += buena + "\r\n" + buena.substr(0, 40);  // the last line torn, without its end
  prueba::Escribe(ruta, bytes);
  EXPECT_EQ(h::Lee(ruta).size(), 2u);
  // The next entry does not join the torn last line.
  EXPECT_EQ(h::Anota(Ejemplo(), ruta), "");
  // Three shows that the appended entry was read on its own line.
  EXPECT_EQ(h::Lee(ruta).size(), 3u);
}

TEST(Historial, ExportacionQueSolapa) {
  prueba::DirTemporal dir("historial-año");
  const std::string ruta = dir.ruta() + "/h.txt";
  // Starts from Ejemplo, and a credits entry always gets tipo -1, whatever tipo is passed.
  auto entrada = [](h::Exportacion x, int tipo, Fecha d, Fecha a, const char* cuando, const char* archivo) {
    h::Entrada e = Ejemplo();
    e.exportacion = x;
    e.tipo = x == h::Exportacion::Creditos ? -1 : tipo;
    e.desde = d;
    e.hasta = a;
    e.cuando = cuando;
    e.ruta = std::string("/srv/salida/") + archivo;
    return e;
  };
  using X = h::Exportacion;
  // Appended in this order, so that a later entry can win over an earlier one that also overlaps.
  for (const h::Entrada& e : {
           entrada(X::Comprobantes, 4, {2026, 3, 1}, {2026, 3, 31}, "2026-04-02 10:14:05", "con-marzo.txt"),
           entrada(X::Comprobantes, 2, {2026, 3, 10}, {2026, 3, 20}, "2026-04-03 09:00:00", "egresos.txt"),
           entrada(X::Creditos, -1, {2026, 5, 1}, {2026, 5, 31}, "2026-06-01 08:30:00", "cre-mayo.txt"),
       })
    ASSERT_EQ(h::Anota(e, ruta), "");

  struct Caso {
    const char* nombre;
    X x;
    int tipo;
    Fecha desde, hasta;
    const char* archivo;  // the one found, "" for none
  };
  // Ranges include both ends: 15/02–01/03 meets March on 01/03, but 01/04–30/04 only touches it.
  // With tipo 4, "el mismo mes" finds the later tipo-2 entry.
  const Caso casos[] = {
      {"el mismo mes", X::Comprobantes, 4, {2026, 3, 1}, {2026, 3, 31}, "egresos.txt"},
      {"rangos que se cruzan", X::Comprobantes, 0, {2026, 2, 15}, {2026, 3, 1}, "con-marzo.txt"},
      {"el mismo tipo, el último", X::Comprobantes, 2, {2026, 3, 20}, {2026, 4, 5}, "egresos.txt"},
      {"contiguo no solapa", X::Comprobantes, 4, {2026, 4, 1}, {2026, 4, 30}, ""},
      {"contiguo antes", X::Comprobantes, 4, {2026, 2, 1}, {2026, 2, 28}, ""},
      {"otra exportación no cuenta", X::Creditos, -1, {2026, 3, 1}, {2026, 3, 31}, ""},
      {"créditos del mismo mes", X::Creditos, -1, {2026, 5, 31}, {2026, 6, 30}, "cre-mayo.txt"},
      {"comprobantes del mes de créditos", X::Comprobantes, 4, {2026, 5, 1}, {2026, 5, 31}, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto e = h::UltimaQueSolapa(c.x, c.tipo, c.desde, c.hasta, ruta);
    // substr(12) drops "/srv/salida/", which is 12 characters long.
    EXPECT_EQ(e ? e->ruta.substr(12) : "", c.archivo);
  }
  // Another voucher kind, neither of them Todos: not the same export.
  prueba::DirTemporal otro("historial-tipos");
  // A separate history holding only a tipo-2 entry, so that a tipo-0 search can match nothing
  // else.
  ASSERT_EQ(h::Anota(entrada(X::Comprobantes, 2, {2026, 3, 1}, {2026, 3, 31}, "2026-04-02 10:14:05", "eg.txt"),
                     otro.ruta() + "/h.txt"),
            "");
  EXPECT_FALSE(h::UltimaQueSolapa(X::Comprobantes, 0, {2026, 3, 1}, {2026, 3, 31}, otro.ruta() + "/h.txt"));

  auto e = h::UltimaQueSolapa(X::Comprobantes, 4, {2026, 3, 1}, {2026, 3, 31}, ruta);
  ASSERT_TRUE(e);
  // 01/03–02/03 misses egresos.txt (10/03–20/03), so only con-marzo.txt overlaps.
  e = h::UltimaQueSolapa(X::Comprobantes, 0, {2026, 3, 1}, {2026, 3, 2}, ruta);
  ASSERT_TRUE(e);
  EXPECT_EQ(h::TextoYaExportado(*e), "Ya exportado: 01/03/2026–31/03/2026 el 02/04/2026 10:14 — con-marzo.txt");
  // A missing history finds nothing, and reads as empty.
  EXPECT_FALSE(h::UltimaQueSolapa(X::Comprobantes, 4, {2026, 3, 1}, {2026, 3, 31}, dir.ruta() + "/no/hay.txt"));
  EXPECT_TRUE(h::Lee(dir.ruta() + "/no-hay.txt").empty());
}

TEST(Historial, Listado) {
  prueba::DirTemporal dir("historial-año");
  const std::string ruta = dir.ruta() + "/h.txt";
  // An empty path means the data folder could not be found, which gets a message of its own.
  EXPECT_EQ(h::Listado(ruta), "No hay exportaciones en el historial (" + ruta + ").\n");
  EXPECT_EQ(h::Listado(""), "No hay historial: no se conoce la carpeta de datos del usuario.\n");
  h::Entrada e = Ejemplo();
  e.ruta = "/srv/salida/con-marzo.txt";
  h::Entrada c = e;
  c.exportacion = h::Exportacion::Creditos;
  c.tipo = -1;
  c.zona.clear();
  c.registros = 1;
  c.sha256.clear();
  ASSERT_EQ(h::Anota(e, ruta), "");
  ASSERT_EQ(h::Anota(c, ruta), "");
  // The expected text uses thousands dots, a decimal comma and four decimals, shows tipo 2 as
  // "(Egresos)", writes "registro" in the singular for 1, and leaves out an empty zone and hash.
  EXPECT_EQ(h::Listado(ruta),
            "02/04/2026 10:14  comprobantes (Egresos)  01/03/2026–31/03/2026  zona 03  886.302 registros, "
            "débitos 1.234.567,8910, créditos -0,5000  origen JET /datos/Año 2026\\dbcon26.mdb  — "
            "/srv/salida/con-marzo.txt  SHA-256 ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n"
            "02/04/2026 10:14  créditos  01/03/2026–31/03/2026  1 registro, total neto 1.234.567,8910  "
            "origen JET /datos/Año 2026\\dbcon26.mdb  — /srv/salida/con-marzo.txt\n");
}

// An environment variable set for the test and put back afterwards.
class Variable {
 public:
  // Saves the old value, or the fact that there was none, before overwriting it.
  Variable(const char* nombre, const std::string& valor) : nombre_(nombre) {
    if (const char* v = std::getenv(nombre)) antes_ = v;
    ::setenv(nombre, valor.c_str(), 1);
  }
  // Nested objects are destroyed in reverse order, so w is undone before v.
  ~Variable() {
    if (antes_) ::setenv(nombre_, antes_->c_str(), 1);
    else ::unsetenv(nombre_);
  }
  // A copy would restore the variable twice.
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  // Kept as a pointer, so the name must outlive the object; only string literals are passed here.
  const char* nombre_;
  // Empty when the variable was unset before, in which case the destructor removes it again.
  std::optional<std::string> antes_;
};

// A folder name with a blank and non-ASCII letters must carry through unchanged into the history
// path.
TEST(Historial, EnLaCarpetaDeDatosDelUsuario) {
  prueba::DirTemporal dir("historial-año");
  const std::string datos = dir.ruta() + "/datos de Núñez";
#ifdef _WIN32
  Variable v("LOCALAPPDATA", datos);
  const std::string esperada = datos + "\\velorina\\historial.txt";
#else
  Variable v("XDG_DATA_HOME", datos);
  const std::string esperada = datos + "/velorina/historial.txt";
#endif
  ASSERT_EQ(h::Ruta(), esperada);
  // The folders are made on the first entry.
  EXPECT_EQ(h::Anota(Ejemplo()), "");
  EXPECT_EQ(h::Anota(Ejemplo()), "");
  // Both entries are in the file, each ending in a newline, so the first Anota created the missing
  // folders.
  EXPECT_EQ(prueba::Lee(esperada), h::Linea(Ejemplo()) + "\n" + h::Linea(Ejemplo()) + "\n");
  ASSERT_EQ(h::Lee().size(), 2u);
  sistema::Info info;
  ASSERT_EQ(sistema::Consulta(esperada, info), 0);
#ifndef _WIN32
  // Only the owner can read or write the history.
  EXPECT_EQ(info.modo & 0777, 0600u);
  // A history that cannot be written says why, in one line.
  Variable w("XDG_DATA_HOME", "/proc/no-se-puede");
  const std::string error = h::Anota(Ejemplo());
  // rfind at position 0 checks that the message starts with this prefix.
  EXPECT_EQ(error.rfind("No se pudo anotar la exportación en el historial: ", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
#endif
}

}  // namespace
