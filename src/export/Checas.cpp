/*
 * Validates an export's dates and then its zone filter before a run, returning the first rule that
 * fails as a message, a title and the field to focus, or nullopt when all of them pass.
 */
#include "Checas.h"

#include "../platform/Texto.h"

namespace velorina {

namespace {
// The two forms of the title, each kept by its own checks.
constexpr const char* kTituloFechas = "Mensaje de Validación";
// Differs from kTituloFechas only in the case of one letter; each group of checks uses its own
// title.
constexpr const char* kTituloZonas = "Mensaje de validación";
}  // namespace

std::optional<RechazoExportacion> ChecaFechas(const std::optional<Fecha>& desde, const std::optional<Fecha>& hasta) {
  if (!desde) return RechazoExportacion{"Fecha Inicial Incorrecta !", kTituloFechas, CampoExportacion::Desde};
  if (!hasta) return RechazoExportacion{"Fecha Final Incorrecta !", kTituloFechas, CampoExportacion::Hasta};
  // Equal dates pass, so a single-day range is accepted.
  if (*desde > *hasta)
    return RechazoExportacion{"Intervalo de fechas incorrecto !", kTituloFechas, CampoExportacion::Desde};
  return std::nullopt;
}

std::optional<RechazoExportacion> ChecaZonas(const FiltroZona& filtro) {
  // An unticked box is never checked, whatever code it holds; the zone is tested before the
  // sub-zone.
  if (filtro.zona && EsBlanco(filtro.codZona))
    return RechazoExportacion{"Deb seleccionar un registro de la lista de zonas !", kTituloZonas,
                              CampoExportacion::Zona};
  if (filtro.subzona && EsBlanco(filtro.codSubzona))
    return RechazoExportacion{"Deb seleccionar un registro de la lista de sub-zonas !", kTituloZonas,
                              CampoExportacion::Subzona};
  return std::nullopt;
}

}  // namespace velorina
