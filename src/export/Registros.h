// The two record layouts: one accounting movement line (120 characters) and
// one credits line (61 characters), each built from the row's values.
#pragma once

#include <string>
#include <string_view>

#include "../platform/Aviso.h"
#include "../platform/Moneda.h"
#include "../platform/Valor.h"

namespace velorina {

// One movement row, for the accounting record. References into the row's values.
struct EntradaContable {
  const Valor& MOV_CIA;
  const Valor& MOV_FEC;
  const Valor& MOV_TIP;
  const Valor& MOV_CUE;
  const Valor& MOV_DOC;
  const Valor& MOV_DET;
  const Valor& MOV_DEB;
  const Valor& MOV_CRE;
  const Valor& MOV_AGE;
  std::string_view nit;      // NIT text of the row (already "0" when blank; the builder applies the rule again harmlessly)
  std::string_view agencia;  // AGE_NOM found, or empty
};
// The amount a record carries: the exact value behind its amount field.
struct Importe {
  bool debito = true;  // "D"; "C" otherwise
  Moneda monto{};
};
// The amount of an accounting line, one rule for the record builder and the
// review of a run (Revision.h). The line is a debit when its debit is above
// zero; otherwise a credit with MOV_CRE, whatever that holds (a line with
// both above zero loses its credit).
inline bool VaAlDebito(Moneda debito) { return debito.diezmilesimas > 0; }
// The amount's two fields as the record holds them: the integer part ("-" in
// front when negative) with zeros in front to 13 characters, and when it is
// longer its first 13 (the last digits are lost); then two decimals, cut,
// not rounded.
struct CamposImporte {
  char entero[13];
  char decimales[2];
  bool cortado;  // the integer part did not fit in 13 characters
};
CamposImporte CamposDelImporte(Moneda monto) noexcept;
// Whether CamposDelImporte cuts the integer part, without building the fields.
bool ImporteCortado(Moneda monto) noexcept;
// The amount those two fields hold: `monto` cut to hundredths and, when the
// integer part was cut, the digits kept (with the sign).
Moneda MontoEscrito(Moneda monto) noexcept;
// What a line with these debit and credit writes: debit or credit, and the
// exact amount the fields are made from (before MontoEscrito's cut).
inline Importe ImporteDeLinea(Moneda debito, Moneda credito) {
  const bool d = VaAlDebito(debito);
  return {d, d ? debito : credito};
}

// Appends the record (without line end) to `registro`. Each field is one guarded step:
// a field whose step fails and is answered Ignore is missing from the record.
// `importe`, when given, gets the record's amount.
void ArmaRegistroContable(const EntradaContable& e, std::string& registro, Guardia& g, Importe* importe = nullptr);
std::string RegistroContable(const EntradaContable& e);  // unguarded convenience: errors propagate

struct EntradaCredito {
  const Valor& FAC_CIA;
  const Valor& FAC_FEC;
  const Valor& FAC_NUM;
  const Valor& FAC_NET;
  std::string_view cliente;        // FAC_CLI as text, read by the engine
  std::string_view agencia;        // FAC_AGE as text, read by the engine
  std::string_view nombreAgencia;  // AGE_NOM found, or empty
};
// Appends the 61-character credits line. `redondeado` is the rounded amount, kept
// from one row to the next: when reading FAC_NET fails and is ignored, the last amount stays.
void ArmaLineaCredito(const EntradaCredito& e, Moneda& redondeado, std::string& linea, Guardia& g);
std::string LineaCredito(const EntradaCredito& e, Moneda& redondeado);

}  // namespace velorina
