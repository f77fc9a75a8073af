// A column value as the database client hands it over: Null, text, whole
// number, calendar day or currency.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "Fecha.h"
#include "Moneda.h"

namespace velorina {

struct Nulo {
  bool operator==(const Nulo&) const = default;
};

class Valor {
 public:
  using Dato = std::variant<Nulo, std::string, std::int64_t, Fecha, Moneda>;

  Valor() = default;
  Valor(Nulo) {}
  Valor(std::string s) : dato_(std::move(s)) {}
  Valor(const char* s) : dato_(std::string(s)) {}
  Valor(std::int64_t n) : dato_(n) {}
  Valor(int n) : dato_(static_cast<std::int64_t>(n)) {}
  Valor(Fecha f) : dato_(f) {}
  Valor(Moneda m) : dato_(m) {}

  bool EsNulo() const { return std::holds_alternative<Nulo>(dato_); }
  const Dato& dato() const { return dato_; }
  Dato& dato() { return dato_; }
  bool operator==(const Valor&) const = default;

  const std::string* Texto() const { return std::get_if<std::string>(&dato_); }
  const std::int64_t* Entero() const { return std::get_if<std::int64_t>(&dato_); }
  const Fecha* ComoFechaSiEs() const { return std::get_if<Fecha>(&dato_); }
  const Moneda* ComoMonedaSiEs() const { return std::get_if<Moneda>(&dato_); }

 private:
  Dato dato_;
};

// Conversions with the classic errors: 94 for a Null, 13 for a value that is
// not of the kind asked for, 6 for one out of range.
std::string ComoTexto(const Valor& v);          // text of any non-Null value
void AgregaTexto(const Valor& v, std::string& d);  // same, appended
std::string TextoONulo(const Valor& v);         // "" for Null
std::int32_t ComoEntero32(const Valor& v);      // numbers and numeric text; halves to even
std::int64_t ComoEntero64(const Valor& v);
Moneda ComoMoneda(const Valor& v);
Fecha ComoFecha(const Valor& v);                // a day, or text "YYYY-MM-DD[ time]"
// True when the value is Null or a number equal to 0 (text "0" counts as 0).
bool EsNuloOCero(const Valor& v);

}  // namespace velorina
