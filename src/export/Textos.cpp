// The lines that tell how a run ended and how far it got, with Spanish
// number forms: "." between thousands, "," before decimals.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Textos.h"

namespace velorina {

namespace {

std::string Segundos(double s) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", s < 0 ? 0.0 : s);
  std::string t = b;
  for (char& c : t)
    if (c == '.') c = ',';
  return t + " s";
}

// The difference of two totals, never negative and never overflowing.
Moneda Diferencia(Moneda a, Moneda b) {
  std::int64_t d = 0;
  if (__builtin_sub_overflow(a.diezmilesimas, b.diezmilesimas, &d) || d == INT64_MIN) return {INT64_MAX};
  return {d < 0 ? -d : d};
}

}  // namespace

const char* TituloExportacion(bool contable) { return contable ? "Archivo de Contabilidad" : "Archivo de Créditos"; }

// Digits of a whole number with "." every three from the right.
std::string Miles(std::uint64_t n) {
  std::string digitos = std::to_string(n), r;
  for (std::size_t i = 0; i < digitos.size(); ++i) {
    if (i > 0 && (digitos.size() - i) % 3 == 0) r += '.';
    r += digitos[i];
  }
  return r;
}

// Always the four decimals that currency holds: every total of a line in
// one form, exact, so that a mismatch of a few ten-thousandths never reads
// as "descuadre de 0,00".
std::string ImporteResumen(Moneda m) {
  const bool negativo = m.diezmilesimas < 0;
  // Through unsigned: the most negative amount has no positive twin.
  const std::uint64_t magnitud = negativo ? 0 - static_cast<std::uint64_t>(m.diezmilesimas)
                                          : static_cast<std::uint64_t>(m.diezmilesimas);
  const std::string decimales = std::to_string(10000 + magnitud % 10000).substr(1);
  return (negativo ? "-" : "") + Miles(magnitud / 10000) + "," + decimales;
}

std::string TextoResumen(const Resumen& r, bool contable) {
  std::string s = std::string(TituloExportacion(contable)) + ": ";
  s += Miles(static_cast<std::uint64_t>(r.registros < 0 ? 0 : r.registros));
  s += r.registros == 1 ? " registro" : " registros";
  if (r.fueraDeRango) {
    s += ", totales fuera del rango de la moneda";
  } else if (contable) {
    s += ", débitos " + ImporteResumen(r.debitos) + ", créditos " + ImporteResumen(r.creditos);
    if (r.debitos != r.creditos) s += ", descuadre de " + ImporteResumen(Diferencia(r.debitos, r.creditos));
  } else {
    s += ", total neto " + ImporteResumen(r.debitos);
  }
  if (r.omitidos > 0)
    s += ", " + Miles(static_cast<std::uint64_t>(r.omitidos)) + (r.omitidos == 1 ? " registro omitido" : " registros omitidos");
  if (!r.aviso.empty()) s += ", " + r.aviso;
  s += ", " + Segundos(r.segundos);
  // Time spent waiting on an answer is not the export's, but it was spent.
  if (r.espera >= 0.05) s += " (" + Segundos(r.espera) + " de espera)";
  s += " — " + r.ruta;
  return s;
}

std::string TextoDesenlace(const Resumen& r, bool contable) {
  const std::string incompleto = "; el archivo quedó incompleto — " + r.ruta;
  switch (r.desenlace) {
    case Desenlace::Escrito: return TextoResumen(r, contable);
    case Desenlace::Cancelado: return r.intacto ? "Exportación cancelada." : "Exportación cancelada" + incompleto;
    case Desenlace::Anulado: return r.intacto ? "Exportación anulada." : "Exportación anulada" + incompleto;
    case Desenlace::NoEscrito: break;
  }
  if (!r.intacto) return "No se escribió el archivo entero; quedó incompleto — " + r.ruta;
  if (r.existia) return "No se escribió el archivo; el anterior quedó como estaba — " + r.ruta;
  return "No se escribió el archivo — " + r.ruta;
}

std::string TextoAvance(long lineas, std::chrono::steady_clock::duration transcurrido) {
  const long s = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(transcurrido).count());
  char tiempo[32];
  if (s >= 3600)
    std::snprintf(tiempo, sizeof tiempo, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(tiempo, sizeof tiempo, "%ld:%02ld", s / 60, s % 60);
  return Miles(static_cast<std::uint64_t>(lineas < 0 ? 0 : lineas)) + (lineas == 1 ? " línea escrita, " : " líneas escritas, ") + tiempo;
}

}  // namespace velorina
