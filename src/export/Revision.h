// The review of an accounting run: which vouchers do not balance in the file
// written, and which lines lost part of their amount on the way.
//
// The engine hands over every record it wrote, as it writes it:
//
//   Revision rev;
//   for each record: rev.Fila({tipo, numero, compania, fecha, deb, cre, importe});
//   after each pass (the rows of the payments pass come in a second one): rev.FinDePasada();
//   at the end: rev.Termina();  then LineaResumen(), Detalle(), GuardaCsv().
//
// A voucher is MOV_TIP, MOV_NUM and MOV_CIA; each pass brings its rows sorted
// by them, so a voucher's rows of one pass come together (a "part"). What was
// written follows the record's rule (Registros.h): the debit when it is
// above zero, else the credit, cut to hundredths, the integer part to its
// first 13 characters.
//
// Memory stays flat in the number of rows: a part is summed as its rows go
// by and, once it ends, kept only when it does not balance as read or as
// written. A part that balances both ways adds nothing to any difference, so
// leaving it out changes no finding; the parts kept are joined by voucher
// (a voucher with rows in both passes, or in two places of one pass). What
// is kept grows with the findings, not with the rows. One consequence: the
// sums shown for a voucher whose pass-1 part balanced and whose pass-2 part
// did not are those of its pass-2 part alone (its differences are exact).
// The line findings (debit and credit on one line, an amount cut to 13
// digits) are kept one per line found.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "../platform/Fecha.h"
#include "../platform/Moneda.h"
#include "Registros.h"

namespace velorina {

// One record as written, for the review.
struct FilaRevisada {
  std::string_view tipo;      // MOV_TIP as text
  std::int32_t numero = 0;    // MOV_NUM
  std::string_view compania;  // MOV_CIA as text
  Fecha fecha{};              // MOV_FEC; {} when it could not be read (shown empty)
  Moneda debito{};            // MOV_DEB as read, exact
  Moneda credito{};           // MOV_CRE as read, exact
  // What the record wrote, as ArmaRegistroContable reports it (or
  // ImporteDeLinea(debito, credito)): debit or credit and the exact amount
  // its fields were made from. The review applies the cut (MontoEscrito).
  Importe escrito{};
  // Instead of `fecha`: MOV_FEC read only where a date is shown.
  const Valor* MOV_FEC = nullptr;
};

enum class Hallazgo {
  NoCuadraEnArchivo,  // a voucher whose written debits and credits differ
  DebitoYCredito,     // a line with both debit and credit above zero: its credit was not written
  Cortado13,          // a line whose integer part did not fit in 13 digits
};

// One row of the review's table and CSV: a voucher, or a line.
struct FilaDetalle {
  Hallazgo hallazgo = Hallazgo::NoCuadraEnArchivo;
  std::string tipo;
  std::int32_t numero = 0;
  std::string compania;
  Fecha fecha{};              // the voucher's first row's date
  Moneda debitosLeidos{};     // sums as read (a line: its own debit and credit)
  Moneda creditosLeidos{};
  Moneda debitosEscritos{};   // sums as the file holds them
  Moneda creditosEscritos{};
  // A voucher: written debits less written credits (how far the file is off).
  // A line: what was read and not written, (read - written) of both sides.
  Moneda diferencia{};
  bool cuadraEnBase = false;  // a voucher: its debits and credits as read are equal
};

// "No cuadra en el archivo" and the like: the words for a finding.
std::string TextoHallazgo(const FilaDetalle& f);

class Revision {
 public:
  void Fila(const FilaRevisada& f);
  // The same from the record builder's row, its MOV_NUM and the Importe
  // ArmaRegistroContable reported. Never throws for a value: one that does
  // not read (a Null amount, a bad date) counts as zero or empty, as the
  // record's own guarded steps already told the user.
  void Fila(const EntradaContable& e, const Valor& MOV_NUM, const Importe& escrito);
  // The pass ended: the voucher in hand is closed (the next pass starts over
  // with its own order).
  void FinDePasada();
  // The run ended: the findings are settled. Call once, after the last pass.
  void Termina();

  // Counts, after Termina.
  long NoCuadranEnArchivo() const { return noCuadran_; }
  long CuadranEnBase() const { return cuadranEnBase_; }  // of those that do not balance in the file
  long LineasDebitoYCredito() const { return debitoYCredito_; }
  long ImportesCortados() const { return cortados_; }
  bool Limpia() const { return noCuadran_ == 0 && debitoYCredito_ == 0 && cortados_ == 0; }

  // One Spanish line for the run's summary, "" when there is nothing to say:
  // "Revisión: 49 comprobantes no cuadran en el archivo (49 cuadran en la
  // base), 2 líneas con débito y crédito, 1 importe cortado a 13 dígitos".
  std::string LineaResumen() const;

  // After Termina: the vouchers that do not balance in the file and the line
  // findings, sorted by voucher (a voucher's row before its lines').
  const std::vector<FilaDetalle>& Detalle() const { return detalle_; }

  // The detail as CSV lines (UTF-8, no line end), the header first: fields
  // separated by ";", amounts with a decimal comma and no thousands
  // separator, two decimals or the four currency holds when needed
  // ("-1234,50", "10,005"), dates dd/mm/aaaa, the voucher number a field of
  // its own. A field holding ";", '"' or a line break goes in double quotes.
  // This is what a Spanish spreadsheet opens as numbers and dates.
  std::vector<std::string> LineasCsv() const;
  // The file's bytes: each line in Windows-1252 followed by CR LF.
  std::string Csv() const;
  // Writes the file through ArchivoSalida (Escritor.h): the old file at
  // `ruta` stays as it was until the new one is complete. Errors as the
  // classic file errors naming `ruta`.
  void GuardaCsv(const std::string& ruta) const;

 private:
  using Clave = std::tuple<std::string, std::int32_t, std::string>;
  struct Sumas {
    Fecha fecha{};
    std::int64_t debLeido = 0, creLeido = 0, debEscrito = 0, creEscrito = 0;
    bool Cuadra() const { return debLeido == creLeido && debEscrito == creEscrito; }
    void Suma(const Sumas& o);
  };
  void CierraParte();

  bool abierta_ = false;
  std::string tipo_, compania_;
  std::string tmpTipo_, tmpCompania_;  // the text of non-text keys, for the second Fila
  std::int32_t numero_ = 0;
  Sumas parte_;
  struct Parte {
    Clave clave;
    Sumas sumas;
  };
  // The parts that do not balance, as they ended; joined by voucher at the end.
  std::vector<Parte> partes_;
  std::vector<FilaDetalle> lineas_;
  std::vector<FilaDetalle> detalle_;
  long noCuadran_ = 0, cuadranEnBase_ = 0, debitoYCredito_ = 0, cortados_ = 0;
};

// An amount as the CSV holds it: "-1234,50", "10,005".
std::string ImporteCsv(Moneda m);
// "31/03/2026"; "" for {}.
std::string FechaDDMMAAAA(const Fecha& f);

}  // namespace velorina
