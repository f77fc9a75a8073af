// velorina-muestra: sample databases for the program and its tests.
//   velorina-muestra --dir DIR [--formato jet4|jet3|sqlite] --lineas N --anio YYYY [--semilla S]
//   velorina-muestra --pg [--esquema NOMBRE] --lineas N --anio YYYY [--semilla S]
// --dir writes dbpar.mdb, dbconYY.mdb and dbmovYY.mdb into DIR, replacing
// them: Jet 4 files (Access 2000-2003), Jet 3 files (Access 97) or the
// SQLite stand-in (--sqlite is --formato sqlite); --pg loads the
// same data into the PostgreSQL test server that scripts/pg-server.sh
// describes in the environment.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Destino.h"
#include "Muestra.h"
#include "ServidorPg.h"
#include "Version.h"
#include "platform/Sistema.h"

namespace {

constexpr const char* kUso =
    "uso: velorina-muestra (--dir DIR [--formato jet4|jet3|sqlite] | --pg [--esquema NOMBRE]) --lineas N --anio AAAA "
    "[--semilla S]\n";

int Uso() {
  std::fputs(kUso, stderr);
  return 2;
}

bool Numero(const char* t, long long& n) {
  char* fin = nullptr;
  n = std::strtoll(t, &fin, 10);
  return fin != t && *fin == '\0';
}

// The data directory's form, by the name --formato gives it.
struct Formato {
  std::string_view nombre;
  const char* descripcion;
  std::unique_ptr<velorina::datos::Destino> (*destino)(const std::string&, int);
};
constexpr Formato kFormatos[] = {
    {"jet4", "Jet 4", velorina::datos::DestinoJet},
    {"jet3", "Jet 3", velorina::datos::DestinoJet3},
    {"sqlite", "SQLite", velorina::datos::DestinoSqlite},
};

const Formato* FormatoDe(std::string_view nombre) {
  for (const Formato& f : kFormatos)
    if (f.nombre == nombre) return &f;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velorina::datos;
  OpcionesMuestra o;
  o.hoy = velorina::Hoy();
  o.anio = o.hoy.anio;
  // In UTF-8 on every system: a folder "Año" given on a Windows command line too.
  const std::vector<std::string> args = velorina::sistema::Argumentos(argc, argv);
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("velorina-muestra %s\n", velorina::kVersion);
    return 0;
  }
  std::string dir, esquema;
  bool pg = false;
  const Formato* formato = nullptr;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    bool conValor = i + 1 < args.size();
    long long n = 0;
    if (a == "--help" || a == "-h") {
      std::fputs(kUso, stdout);
      return 0;
    }
    if (a == "--pg") {
      pg = true;
    } else if (a == "--sqlite" && !formato) {
      formato = FormatoDe("sqlite");
    } else if (a == "--formato" && conValor && !formato && (formato = FormatoDe(args[++i]))) {
    } else if (a == "--dir" && conValor) {
      dir = args[++i];
    } else if (a == "--esquema" && conValor) {
      esquema = args[++i];
    } else if (a == "--lineas" && conValor && Numero(args[++i].c_str(), n) && n >= 0) {
      o.lineas = n;
    } else if (a == "--anio" && conValor && Numero(args[++i].c_str(), n) && n >= 1900 && n <= 9999) {
      o.anio = static_cast<int>(n);
    } else if (a == "--semilla" && conValor && Numero(args[++i].c_str(), n)) {
      o.semilla = static_cast<std::uint64_t>(n);
    } else {
      return Uso();
    }
  }
  if ((dir.empty() && !pg) || (formato && dir.empty())) return Uso();
  if (!formato) formato = FormatoDe("jet4");
  try {
    if (!dir.empty()) {
      GeneraMuestra(o, *formato->destino(dir, o.anio));
      std::printf("%s: %lld líneas de movimiento del año %d (%s)\n", dir.c_str(), static_cast<long long>(o.lineas),
                  o.anio, formato->descripcion);
    }
    if (pg) {
      auto servidor = ServidorPgDelEntorno();
      if (!servidor) {
        std::fputs("velorina-muestra: no hay servidor de prueba (source scripts/pg-server.sh; pg_iniciar DIR)\n", stderr);
        return 1;
      }
      GeneraMuestra(o, *DestinoPostgres(*servidor, esquema, esquema.empty() ? "" : "l" + esquema));
      std::printf("servidor %s:%s: %lld líneas de movimiento del año %d\n", servidor->host.c_str(),
                  servidor->puerto.c_str(), static_cast<long long>(o.lineas), o.anio);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velorina-muestra: %s\n", e.what());
    return 1;
  }
  return 0;
}
