// Calendar days without a time of day.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace velorina {

struct Fecha {
  int anio = 0;
  int mes = 0;
  int dia = 0;
  auto operator<=>(const Fecha&) const = default;
};

bool EsBisiesto(int anio);
int DiasDelMes(int anio, int mes);
bool EsFechaValida(int anio, int mes, int dia);

Fecha Hoy();

std::string FormatoAAAAMMDD(const Fecha& f);    // "yyyymmdd"
std::string FormatoDDMMAAAA(const Fecha& f);    // "ddmmyyyy"
std::string FormatoDD_MM_AAAA(const Fecha& f);  // "dd-mm-yyyy", the date fields' input form
std::string FormatoMM_DD_AAAA(const Fecha& f);  // "mm-dd-yyyy", inside Access date literals
std::string FormatoAA(const Fecha& f);          // "yy"

// "dd-mm-yyyy" read day first, every digit typed and a real calendar day.
std::optional<Fecha> LeeFechaDDMMAAAA(std::string_view texto);
// "YYYY-MM-DD", optionally followed by a time of day, as the data files hold dates.
std::optional<Fecha> LeeFechaISO(std::string_view texto);

}  // namespace velorina
