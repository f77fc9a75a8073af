// Currency: an exact fixed-point amount with four decimals, never a binary float.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velorina {

struct Moneda {
  std::int64_t diezmilesimas = 0;  // the amount times 10,000

  static Moneda Entera(std::int64_t n) { return {n * 10000}; }
  auto operator<=>(const Moneda&) const = default;
};

// Plain text: digits without thousands separators, "-" when negative, and
// only when there is a fraction "." and its digits without trailing zeros.
// 150 -> "150", 123.5 -> "123.5", -0.25 -> "-0.25".
std::string TextoPlano(Moneda m);
// Appends TextoPlano(m) to `d` without a temporary.
void AgregaTextoPlano(Moneda m, std::string& d);

// Rounded to a whole amount, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// Error 6 when the rounded amount is beyond what currency holds.
Moneda RedondeaPar(Moneda m);

// A decimal number ("12.3456", "-15", " 7,5", "1e3" not accepted) as currency.
// More than four decimals round half to even. Throws ErrorEjecucion 6 when out
// of range; nullopt when the text is not a number.
std::optional<Moneda> LeeMoneda(std::string_view texto);

}  // namespace velorina
