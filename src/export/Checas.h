// The checks of an export's values before it runs, with their messages:
// the export windows and velorina-export apply the same rules in the same
// order.
#pragma once

#include <optional>
#include <string>

#include "../platform/Fecha.h"

namespace velorina {

// The zone filter of an export window: the values read at the start of a run
// are those of the whole run.
struct FiltroZona {
  bool zona = false;        // CheZon ticked
  std::string codZona;      // BoundText of DcZon
  bool subzona = false;     // CheSub ticked
  std::string codSubzona;   // BoundText of DcSub
};

// What a failed check says, and where the window puts the focus.
enum class CampoExportacion { Desde, Hasta, Zona, Subzona };

struct RechazoExportacion {
  std::string mensaje;
  std::string titulo;
  CampoExportacion campo;
};

// The first and last day, each none when its field is not a date: the first
// day must be a date, then the last, and the first not after the last.
std::optional<RechazoExportacion> ChecaFechas(const std::optional<Fecha>& desde, const std::optional<Fecha>& hasta);
// A ticked box must have a chosen code (blank when empty or only spaces):
// the zone first, then the sub-zone.
std::optional<RechazoExportacion> ChecaZonas(const FiltroZona& filtro);

}  // namespace velorina
