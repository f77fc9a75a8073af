// Reads every row and column of one query and prints the row count and the
// process's peak resident memory, to show that rows stream.
//   VELORINA_CADENA="<connection string>" velorina_recorre "<SQL>"
// The connection string comes through the environment, never the command line.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "platform/Errores.h"
#include "platform/db/Conexion.h"

int main(int argc, char** argv) {
  const char* cadena = std::getenv("VELORINA_CADENA");
  if (argc != 2 || cadena == nullptr) {
    std::fputs("uso: VELORINA_CADENA=... velorina_recorre SQL\n", stderr);
    return 2;
  }
  try {
    velorina::Conexion cnn;
    cnn.Open(cadena);
    velorina::Recordset rs;
    rs.Open(argv[1], cnn);
    long long filas = 0, bytes = 0;
    if (rs.RecordCount() > 0) {
      for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++filas)
        for (std::size_t i = 0; i < rs.NumeroCampos(); ++i)
          bytes += static_cast<long long>(velorina::TextoONulo(rs.Campo(static_cast<int>(i))).size());
    }
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    std::printf("%lld %ld %lld\n", filas, uso.ru_maxrss, bytes);
  } catch (const velorina::ErrorEjecucion& e) {
    std::fprintf(stderr, "error %d: %s\n", e.numero(), e.descripcion().c_str());
    return 1;
  }
  return 0;
}
