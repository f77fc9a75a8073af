// A whole Access file (Jet 4 or Jet 3), damaged anywhere (header, catalog, table definitions,
// usage maps, data pages, long values) or cut short, opened through the
// database client: every table scanned with all its columns (and, where it
// has a date, for a period, which the scan checks itself), then a join of two
// tables with a parameter, which reads them through their temporary copies.
//
// The catalog (MSysObjects) and the table definitions, continuation pages and
// all, are read by our own code when the file opens: every byte of them is
// fuzzed with the rest.
//
// Any bytes: no crash, no hang, no leak; a failure is an ErrorEjecucion with
// a description, never SQLite's English.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Propiedad.h"
#include "platform/Errores.h"
#include "platform/db/Conexion.h"
#include "platform/db/jet/ArchivoJet.h"
#include "platform/db/ArchivoDatos.h"
#include "platform/db/jet/PaginaJet.h"
#include "platform/db/jet/PaginaJet3.h"

using namespace velorina;

namespace {

const std::string& Ruta() {
  static const std::string ruta = [] {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/velorina-fuzz-" + std::to_string(::getpid()) + ".mdb";
  }();
  return ruta;
}

void Escribe(const std::uint8_t* datos, std::size_t n) {
  std::FILE* f = std::fopen(Ruta().c_str(), "wb");
  EXIGE(f != nullptr);
  EXIGE(n == 0 || std::fwrite(datos, 1, n, f) == n);
  EXIGE(std::fclose(f) == 0);
}

// A name as a bracketed identifier; names that would need escaping are left out.
bool Corchetes(const std::string& nombre, std::string& salida) {
  if (nombre.empty() || nombre.find_first_of("[]") != std::string::npos) return false;
  salida = "[" + nombre + "]";
  return true;
}

struct Tabla {
  std::string nombre;
  std::string columna;  // its first column
  std::string fecha;    // its first date column, if any
};

// The tables the reader itself finds, before the client opens the file.
std::vector<Tabla> Tablas() {
  std::vector<Tabla> r;
  try {
    int codigo = 0;
    const bool jet3 = FormaDeArchivo(Ruta(), nullptr, &codigo) == FormaArchivo::Jet3;
    jet::ArchivoJet archivo(Ruta(), jet3 ? jet::Jet3(codigo) : jet::Jet4());
    for (const jet::TablaJet& t : archivo.Tablas()) {
      Tabla x;
      if (t.columnas.empty() || !Corchetes(t.nombre, x.nombre) || !Corchetes(t.columnas[0].nombre, x.columna))
        continue;
      for (const jet::ColumnaJet& c : t.columnas)
        if (c.tipo == jet::kFechaHora && x.fecha.empty()) Corchetes(c.nombre, x.fecha);
      r.push_back(x);
    }
  } catch (const ErrorEjecucion&) {
  }
  return r;
}

void Recorre(Conexion& cnn, const std::string& sql, const std::vector<Valor>& parametros = {}) {
  Recordset rs;
  rs.Open(sql, cnn, parametros);
  for (int filas = 0; !rs.Eof() && filas < 2000; rs.MoveNext(), ++filas)
    for (std::size_t i = 0; i < rs.NumeroCampos(); ++i) rs.Campo(static_cast<int>(i));
}

// SQLite's own words never reach the user.
void EnEspanol(const ErrorEjecucion& e) {
  const std::string& d = e.descripcion();
  EXIGE(!d.empty());
  for (const char* ingles : {"no such table", "malformed", "beyond EOF", "Unable to", "unable to", "not a valid"})
    EXIGE(d.find(ingles) == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
  Escribe(datos, n);
  std::vector<Tabla> tablas = Tablas();
  Conexion cnn;
  try {
    cnn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Ruta() + ";Persist Security Info=False");
  } catch (const ErrorEjecucion& e) {
    EnEspanol(e);
    return 0;
  }
  for (const Tabla& t : tablas) {
    try {
      Recorre(cnn, "SELECT * FROM " + t.nombre);
    } catch (const ErrorEjecucion& e) {
      EnEspanol(e);
    }
    if (t.fecha.empty()) continue;
    try {
      Recorre(cnn, "SELECT * FROM " + t.nombre + " WHERE " + t.fecha + " BETWEEN #01/01/1990# AND #12/31/2030#");
    } catch (const ErrorEjecucion& e) {
      EnEspanol(e);
    }
  }
  if (tablas.size() >= 2) {
    const Tabla& a = tablas[0];
    const Tabla& b = tablas[1];
    try {
      Recorre(cnn,
              "SELECT * FROM " + a.nombre + " AS X INNER JOIN " + b.nombre + " AS Y ON X." + a.columna + "=Y." +
                  b.columna + " WHERE X." + a.columna + "<>?",
              {Valor(std::int64_t{1})});
    } catch (const ErrorEjecucion& e) {
      EnEspanol(e);
    }
  }
  return 0;
}
