/*
 * Times a run and records its outcome in ctx.resumen. Questions pass through InterlocutorMedido,
 * which adds their waiting time to a running total. Medida resets the summary when it is built.
 * Corre maps the work's completion or its exceptions to a Desenlace and discards unwritten output.
 * The destructor sets the count and the time with the waiting taken out.
 */
#include "Medida.h"

#include <algorithm>

#include "../platform/Sistema.h"
#include "Bases.h"

namespace velorina::motor {

Respuesta InterlocutorMedido::AvisoError(int numero, const std::string& descripcion) {
  return Mide([&] { return otro_.AvisoError(numero, descripcion); });
}

bool InterlocutorMedido::PreguntaSiNo(const std::string& titulo, const std::string& texto) {
  return Mide([&] { return otro_.PreguntaSiNo(titulo, texto); });
}

bool InterlocutorMedido::PreguntaEnSitio(const std::string& titulo, const std::string& texto) {
  return Mide([&] { return otro_.PreguntaEnSitio(titulo, texto); });
}

Medida::Medida(ContextoExportacion& ctx, const std::string& ruta, const Fecha& FecIni, const Fecha& FecFin)
    : ctx_(ctx), medido_(ctx.interlocutor), inicio_(std::chrono::steady_clock::now()) {
  ctx.lineas = 0;
  ctx.resumen = Resumen{};
  ctx.resumen.ruta = ruta;
  ctx.resumen.aviso = AniosSinLeer(ctx.cfg, FecIni, FecFin);
  sistema::Info info;
  // The old file counts as existing only when no descriptor was given and the path can be queried.
  ctx.resumen.existia = ctx.descriptor < 0 && sistema::Consulta(ruta, info) == 0;
}

Medida::~Medida() {
  ctx_.resumen.registros = ctx_.lineas;
  ctx_.resumen.espera = medido_.segundos();
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio_).count();
  // Clamped at zero in case the measured waits exceed the elapsed time.
  ctx_.resumen.segundos = std::max(0.0, total - ctx_.resumen.espera);
}

void Medida::Corre(ArchivoSalida& archivo, const std::function<void()>& trabajo) {
  Resumen& r = ctx_.resumen;
  try {
    trabajo();
    r.desenlace = Desenlace::Escrito;
  } catch (const Detenida& d) {
    r.desenlace = d.desenlace;
    r.sinCopia = d.sinCopia;
  } catch (const Abortado&) {
    // An abort after a cancel request ends as Cancelado; any other Abortado ends as Anulado.
    const bool cancelada = ctx_.cancelar && ctx_.cancelar->load();
    r.desenlace = cancelada ? Desenlace::Cancelado : Desenlace::Anulado;
  }
  if (r.desenlace != Desenlace::Escrito) archivo.Descarta();
  r.intacto = !archivo.Tocado();
}

void Suma(Resumen& r, Moneda& total, Moneda monto) {
  if (__builtin_add_overflow(total.diezmilesimas, monto.diezmilesimas, &total.diezmilesimas)) r.fueraDeRango = true;
}

}  // namespace velorina::motor
