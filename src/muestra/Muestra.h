// Sample databases of one year: every table the program reads, with the
// awkward values real data holds, deterministic from a seed.
#pragma once

#include <cstdint>

#include "Destino.h"

namespace velorina::datos {

struct OpcionesMuestra {
  std::int64_t lineas = 200;  // rows of MOVIMIENTO
  int anio = 2026;
  std::uint64_t semilla = 1;
  Fecha hoy{};  // also filled when in `anio`, so the dialogs' default dates find rows
};

// Creates every table in `destino` and fills it; calls Termina.
void GeneraMuestra(const OpcionesMuestra& o, Destino& destino);

}  // namespace velorina::datos
