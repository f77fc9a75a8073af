// The two export engines: accounting movements and credits.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "../platform/Aviso.h"
#include "../platform/Fecha.h"
#include "../platform/db/Conexion.h"
#include "../settings/MdMovi.h"
#include "Checas.h"
#include "Textos.h"

namespace velorina {

struct ConexionPrevia;  // Bases.h
class Revision;         // Revision.h

// What an engine needs besides its arguments, in three parts: what it reads,
// where it reports while it goes, and what it leaves. The run layer
// (Exportacion.h) makes it from a run's request and hooks, and reads the
// results back; the tests drive the engines through it directly.
struct ContextoExportacion {
  // In.
  const MdMovi& cfg;          // the current settings
  Conexion& CnnPar;           // the connection to the parameters database
  FiltroZona filtro;
  // Hooks.
  Interlocutor& interlocutor; // overwrite question and error prompt
  // Optional: told the count every kLineasPorAvance lines written.
  std::function<void(long)> avance{};
  // Optional: set from another thread (the window's Cancelar, an interrupt);
  // the run stops before its next record, as after Abort.
  const std::atomic<bool>* cancelar = nullptr;
  // In, optional.
  ConexionPrevia* previa = nullptr;
  // An open descriptor written instead of the path (the command line's
  // standard output); no question, no temporary file, left open. The path
  // then only names it in messages.
  int descriptor = -1;
  // Out.
  Revision* revision = nullptr;  // optional: the accounting engine hands it every record written
  long lineas = 0;     // lines written by the last run
  Resumen resumen{};   // the last run's, once it finished
};

inline constexpr long kLineasPorAvance = 1024;

// Counts one line written, and tells `avance` now and then.
inline void LineaEscrita(ContextoExportacion& ctx) {
  if (++ctx.lineas % kLineasPorAvance == 0 && ctx.avance) ctx.avance(ctx.lineas);
}

// Before each record: a cancelled run ends as after Abort.
inline void AtiendeCancelar(const ContextoExportacion& ctx) {
  if (ctx.cancelar && ctx.cancelar->load(std::memory_order_relaxed)) throw Abortado{};
}

enum TipoComprobante : std::int16_t {
  RecibosDeCaja = 0,
  Consignaciones = 1,
  Egresos = 2,
  Transferencias = 3,
  Todos = 4,
};

// Writes the accounting movements file. True only when the file was written
// (ctx.resumen.desenlace says how the run ended).
bool GeneraContable(ContextoExportacion& ctx, std::int16_t tipo, const std::string& ruta, const Fecha& FecIni,
                    const Fecha& FecFin);
// Writes the credits file. Same result rule.
bool GeneraCreditos(ContextoExportacion& ctx, const std::string& ruta, const Fecha& FecIni, const Fecha& FecFin);

}  // namespace velorina
