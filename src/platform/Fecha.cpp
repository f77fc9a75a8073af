/*
 * Calendar rules for the Gregorian calendar, today's local date, fixed-width digit formats and
 * strict reading of the two date text forms.
 */
#include "Fecha.h"

#include <cstdio>
#include <ctime>

#include "Sistema.h"

namespace velorina {

// Gregorian leap years: 2024 and 2000 are leap, 1900 is not.
bool EsBisiesto(int a) { return (a % 4 == 0 && a % 100 != 0) || a % 400 == 0; }

int DiasDelMes(int a, int m) {
  static constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1..12 has 0 days, so EsFechaValida rejects every day of it.
  if (m < 1 || m > 12) return 0;
  return m == 2 && EsBisiesto(a) ? 29 : kDias[m - 1];
}

bool EsFechaValida(int a, int m, int d) { return a >= 1 && a <= 9999 && d >= 1 && d <= DiasDelMes(a, m); }

Fecha Hoy() {
  const std::tm tm = sistema::HoraLocal(std::time(nullptr));
  // tm_year counts from 1900 and tm_mon from 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

namespace {
std::string Formatea(const char* fmt, int a, int b, int c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}

// n digits at s[pos]; -1 when any is not a digit.
int Digitos(std::string_view s, std::size_t pos, std::size_t n) {
  // Checked before reading, so short text gives -1 instead of reading past its end.
  if (pos + n > s.size()) return -1;
  int v = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}
}  // namespace

std::string FormatoAAAAMMDD(const Fecha& f) { return Formatea("%04d%02d%02d", f.anio, f.mes, f.dia); }
std::string FormatoDDMMAAAA(const Fecha& f) { return Formatea("%02d%02d%04d", f.dia, f.mes, f.anio); }
std::string FormatoDD_MM_AAAA(const Fecha& f) { return Formatea("%02d-%02d-%04d", f.dia, f.mes, f.anio); }
std::string FormatoMM_DD_AAAA(const Fecha& f) { return Formatea("%02d-%02d-%04d", f.mes, f.dia, f.anio); }
std::string FormatoAA(const Fecha& f) {
  char buf[8];
  // Kept in 00..99 for negative years too: -1 % 100 is -1, +100 is 99, % 100 stays 99.
  std::snprintf(buf, sizeof buf, "%02d", ((f.anio % 100) + 100) % 100);
  return buf;
}

std::optional<Fecha> LeeFechaDDMMAAAA(std::string_view t) {
  // Exactly ten characters: "5-3-2026" or a trailing space is rejected.
  if (t.size() != 10 || t[2] != '-' || t[5] != '-') return std::nullopt;
  int d = Digitos(t, 0, 2), m = Digitos(t, 3, 2), a = Digitos(t, 6, 4);
  if (d < 0 || m < 0 || a < 0 || !EsFechaValida(a, m, d)) return std::nullopt;
  return Fecha{a, m, d};
}

std::optional<Fecha> LeeFechaISO(std::string_view t) {
  if (t.size() < 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  // After the date only a space or 'T' may follow; what comes after it is not checked, so
  // "2026-03-05T10:00" reads as 5 March 2026.
  if (t.size() > 10 && t[10] != ' ' && t[10] != 'T') return std::nullopt;
  int a = Digitos(t, 0, 4), m = Digitos(t, 5, 2), d = Digitos(t, 8, 2);
  if (a < 0 || m < 0 || d < 0 || !EsFechaValida(a, m, d)) return std::nullopt;
  return Fecha{a, m, d};
}

}  // namespace velorina
