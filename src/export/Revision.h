// The review of an accounting run: which vouchers do not balance in the file
// written, and which lines lost part of their amount on the way.
//
// The engine hands over every record it wrote, as it writes it:
//
//   Revision rev;
//   for each record: rev.Fila({tipo, numero, compania, fecha, deb, cre, importe});
//   after each pass (the rows of the payments pass come in a second one): rev.FinDePasada();
//   at the end: rev.Termina();  then LineaResumen(), Filas() and Detalle(i), GuardaCsv().
//
// A voucher is MOV_TIP, MOV_NUM and MOV_CIA; each pass brings its rows sorted
// by them, so a voucher's rows of one pass come together (a "part"). What was
// written follows the record's rule (Registros.h): the debit when it is
// above zero, else the credit, cut to hundredths, the integer part to its
// first 13 characters.
//
// Memory stays flat in the number of rows: a part is summed as its rows go
// by and, once it ends, kept only when the file gets it wrong (its written
// debits and credits differ), in a compact record. A part that balances in
// the file adds nothing to a voucher's difference there; when the database
// does not balance it, its sums are kept by the hash of its key alone (32
// bytes), for the voucher that another of its parts brings to the review.
// The parts are joined by voucher (a voucher with rows in both passes, or in
// two places of one pass). What is kept grows with what is found, not with
// the rows. One consequence: for a voucher with rows in both passes, the
// sums shown leave out a part that balances both ways (its difference in the
// file, and whether it balances in the database, are exact).
// The line findings (debit and credit on one line, an amount cut to 13
// digits) are kept one per line found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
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
  // findings, sorted by voucher (a voucher's row before its lines'). Each
  // row is made when asked for: what is kept is a compact record per
  // voucher found, not the rows.
  std::size_t Filas() const { return detalle_.size(); }
  FilaDetalle Detalle(std::size_t i) const;

  // The detail as CSV lines (UTF-8, no line end), the header first: fields
  // separated by ";", amounts with a decimal comma and no thousands
  // separator, two decimals or the four currency holds when needed
  // ("-1234,50", "10,005"), dates dd/mm/aaaa, the voucher number a field of
  // its own. A field holding ";", '"' or a line break goes in double quotes.
  // This is what a Spanish spreadsheet opens as numbers and dates.
  static std::string CabeceraCsv();
  std::string LineaCsv(std::size_t i) const;
  // The file's bytes: each line in Windows-1252 followed by CR LF.
  std::string Csv() const;
  // Writes the file through ArchivoSalida (Escritor.h): the old file at
  // `ruta` stays as it was until the new one is complete. False, with
  // nothing changed, when the file could only be written in place, without
  // a copy of the old one, unless `enSitio` agrees to that. Errors as the
  // classic file errors naming `ruta`.
  bool GuardaCsv(const std::string& ruta, bool enSitio = false) const;

 private:
  struct Sumas {
    Fecha fecha{};
    std::int64_t debLeido = 0, creLeido = 0, debEscrito = 0, creEscrito = 0;
    bool Cuadra() const { return debLeido == creLeido && debEscrito == creEscrito; }
  };
  // A part that does not balance, as small as it goes: its key's text in
  // arena_, its date as aaaammdd. Joined by voucher at the end, into the
  // earliest part of each.
  struct Parte {
    std::uint32_t texto;  // in arena_: the kind, then the company
    std::uint16_t largoTipo, largoCompania;
    std::int32_t numero;
    std::int32_t fecha;
    std::int64_t debLeido, creLeido, debEscrito, creEscrito;
  };
  // A part the file balances but the database does not: only what a
  // voucher found through another part needs of it, by the hash of its key.
  struct Sombra {
    std::uint64_t huella;
    std::int64_t debLeido, creLeido, escrito;
  };
  void CierraParte();
  std::string_view TipoDe(const Parte& p) const { return {arena_.data() + p.texto, p.largoTipo}; }
  std::string_view CompaniaDe(const Parte& p) const {
    return {arena_.data() + p.texto + p.largoTipo, p.largoCompania};
  }
  FilaDetalle DetalleDe(const Parte& p) const;

  bool abierta_ = false;
  std::string tipo_, compania_;
  std::string tmpTipo_, tmpCompania_;  // the text of non-text keys, for the second Fila
  std::int32_t numero_ = 0;
  Sumas parte_;
  std::deque<Parte> partes_;  // no copy of the whole as it grows
  std::string arena_;
  std::deque<Sombra> sombras_;  // no copy of the whole as it grows
  std::vector<FilaDetalle> lineas_;  // the line findings, few
  // After Termina, in the detail's order: a part (below partes_.size()) or a
  // line (partes_.size() + its place in lineas_).
  std::vector<std::uint32_t> detalle_;
  long noCuadran_ = 0, cuadranEnBase_ = 0, debitoYCredito_ = 0, cortados_ = 0;
};

// An amount as the CSV holds it: "-1234,50", "10,005".
std::string ImporteCsv(Moneda m);
// "31/03/2026"; "" for {}.
std::string FechaDDMMAAAA(const Fecha& f);

}  // namespace velorina
