/*
 * Reviews the accounting records as they are written and then reports what it finds: the vouchers
 * whose written debits and credits differ, and the lines that have both a debit and a credit or
 * whose amount was cut to 13 digits. Fila adds each row to the sums of the part in hand, and a
 * change of key or FinDePasada closes that part through CierraParte. A closed part is kept
 * compactly only when the file gets it wrong. Termina joins the parts by voucher and sorts the
 * detail. Detalle, LineaCsv, Csv and GuardaCsv build the rows on demand from partes_ and lineas_.
 */
#include "Revision.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "../platform/Texto.h"
#include "Textos.h"
#include "Escritor.h"

namespace velorina {

namespace {

// Sums stay in currency's range: one beyond it stays at its edge, which
// still reads as a difference.
void Agrega(std::int64_t& a, std::int64_t b) {
  // On overflow the sum is clamped by the sign of the addend. For example, max plus 1 stays at max
  // rather than wrapping to a negative value, which would hide a difference.
  if (__builtin_add_overflow(a, b, &a))
    a = b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// Saturating subtraction: when the result overflows, it goes to max if a > b and to min otherwise.
std::int64_t Resta(std::int64_t a, std::int64_t b) {
  std::int64_t d;
  if (__builtin_sub_overflow(a, b, &d))
    d = a > b ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return d;
}

// A count as the summary writes it, with its word.
std::string Cuenta(long n, const char* uno, const char* varios) {
  // A negative count is written as 0, and only exactly 1 takes the singular word.
  return Miles(static_cast<std::uint64_t>(n < 0 ? 0 : n)) + " " + (n == 1 ? uno : varios);
}

int Orden(Hallazgo h) { return static_cast<int>(h); }

// A CSV field, quoted when it holds the separator, a quote or a line break.
std::string CampoCsv(std::string_view t) {
  // Quoting follows the CSV rule: the field is wrapped in double quotes and each inner quote is
  // doubled, so a"b becomes "a""b".
  if (t.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(t);
  std::string r = "\"";
  for (char c : t) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + '"';
}

}  // namespace

std::string ImporteCsv(Moneda m) {
  const bool negativo = m.diezmilesimas < 0;
  // The magnitude is taken through unsigned negation so that the most negative value also gets its
  // digits.
  const std::uint64_t mag = negativo ? 0 - static_cast<std::uint64_t>(m.diezmilesimas)
                                     : static_cast<std::uint64_t>(m.diezmilesimas);
  // Adding 10000 pads the four ten-thousandths to four digits. For -12345000: mag%10000 = 5000,
  // giving "5000", which is trimmed to "50", so the result is "-1234,50". For 100050 the digits
  // are "0050", trimmed to "005", so the result is "10,005".
  std::string dec = std::to_string(10000 + mag % 10000).substr(1);
  while (dec.size() > 2 && dec.back() == '0') dec.pop_back();
  return (negativo ? "-" : "") + std::to_string(mag / 10000) + "," + dec;
}

std::string FechaDDMMAAAA(const Fecha& f) {
  // The default date means the date could not be read, so the field is left empty.
  if (f == Fecha{}) return {};
  char b[32];
  std::snprintf(b, sizeof b, "%02d/%02d/%04d", f.dia, f.mes, f.anio);
  return b;
}

std::string TextoHallazgo(const FilaDetalle& f) {
  switch (f.hallazgo) {
    case Hallazgo::NoCuadraEnArchivo:
      return f.cuadraEnBase ? "No cuadra en el archivo (cuadra en la base)" : "No cuadra en el archivo ni en la base";
    case Hallazgo::DebitoYCredito: return "Débito y crédito en la misma línea";
    case Hallazgo::Cortado13: return "Importe cortado a 13 dígitos";
  }
  // Reached only for an enum value outside the three cases.
  return {};
}

namespace {

template <class T, class F>
T SinFallar(F&& lee) {
  try {
    return lee();
  } catch (...) {
    return T{};
  }
}

Fecha FechaDe(const FilaRevisada& f) {
  // MOV_FEC is read lazily, only for a part's first row or a line finding. A date that fails to
  // read becomes Fecha{}.
  if (!f.MOV_FEC) return f.fecha;
  return SinFallar<Fecha>([&] { return ComoFecha(*f.MOV_FEC); });
}

}  // namespace

void Revision::Fila(const FilaRevisada& f) {
  // The rows of a voucher arrive together within a pass, so a change of any key field ends the
  // part in hand.
  if (abierta_ && (f.numero != numero_ || f.tipo != tipo_ || f.compania != compania_)) CierraParte();
  if (!abierta_) {
    tipo_.assign(f.tipo);
    compania_.assign(f.compania);
    numero_ = f.numero;
    parte_ = Sumas{};
    // The part keeps the date of its first row.
    parte_.fecha = FechaDe(f);
    abierta_ = true;
  }
  // Cut status and the written amount both come from the exact amount, so the sums reflect what
  // the file actually holds.
  const bool cortado = ImporteCortado(f.escrito.monto);
  const Moneda escrito = MontoEscrito(f.escrito.monto);
  Agrega(parte_.debLeido, f.debito.diezmilesimas);
  Agrega(parte_.creLeido, f.credito.diezmilesimas);
  Agrega(f.escrito.debito ? parte_.debEscrito : parte_.creEscrito, escrito.diezmilesimas);

  const bool ambos = f.debito.diezmilesimas > 0 && f.credito.diezmilesimas > 0;
  // Most rows stop here, so only findings cost memory.
  if (!ambos && !cortado) return;
  FilaDetalle l;
  l.tipo.assign(f.tipo);
  l.numero = f.numero;
  l.compania.assign(f.compania);
  l.fecha = FechaDe(f);
  l.debitosLeidos = f.debito;
  l.creditosLeidos = f.credito;
  (f.escrito.debito ? l.debitosEscritos : l.creditosEscritos) = escrito;
  // The difference is what was read minus what was written, on both sides. For debit 100 and
  // credit 30 with the debit written: (100-100) + (30-0) = 30.
  l.diferencia = {Resta(f.debito.diezmilesimas, l.debitosEscritos.diezmilesimas)};
  Agrega(l.diferencia.diezmilesimas, Resta(f.credito.diezmilesimas, l.creditosEscritos.diezmilesimas));
  if (ambos) {
    l.hallazgo = Hallazgo::DebitoYCredito;
    // A line that is both cut and double-sided gives two entries: a copy goes here and the moved
    // original goes below.
    lineas_.push_back(l);
    ++debitoYCredito_;
  }
  if (cortado) {
    l.hallazgo = Hallazgo::Cortado13;
    lineas_.push_back(std::move(l));
    ++cortados_;
  }
}

namespace {

std::string_view Texto(const Valor& v, std::string& tmp) {
  // Text values are used in place. Other values are converted into tmp, a member, so the view
  // lasts through the Fila call; the separate buffers keep tipo and compania from overwriting each
  // other.
  if (const std::string* s = v.Texto()) return *s;
  tmp = SinFallar<std::string>([&] { return v.EsNulo() ? std::string() : ComoTexto(v); });
  return tmp;
}

}  // namespace

void Revision::Fila(const EntradaContable& e, const Valor& MOV_NUM, const Importe& escrito) {
  FilaRevisada f;
  f.tipo = Texto(e.MOV_TIP, tmpTipo_);
  f.compania = Texto(e.MOV_CIA, tmpCompania_);
  // An unreadable number counts as 0 and so may share a key with other such rows.
  f.numero = SinFallar<std::int32_t>([&] { return ComoEntero32(MOV_NUM); });
  f.MOV_FEC = &e.MOV_FEC;
  f.debito = SinFallar<Moneda>([&] { return ComoMoneda(e.MOV_DEB); });
  f.credito = SinFallar<Moneda>([&] { return ComoMoneda(e.MOV_CRE); });
  f.escrito = escrito;
  Fila(f);
}

namespace {

// Mixes the three key fields into one hash. Different keys can collide, so Termina compares the
// keys again before joining parts.
std::uint64_t Huella(std::string_view tipo, std::int32_t numero, std::string_view compania) {
  std::uint64_t h = std::hash<std::string_view>{}(tipo);
  h = h * 1000003u ^ static_cast<std::uint32_t>(numero);
  return h * 1000003u ^ std::hash<std::string_view>{}(compania);
}

// Packs the date as year*10000 + month*100 + day. FechaDeNumero reads 0 back as Fecha{}.
std::int32_t FechaNumero(const Fecha& f) { return f.anio * 10000 + f.mes * 100 + f.dia; }
Fecha FechaDeNumero(std::int32_t n) { return n == 0 ? Fecha{} : Fecha{n / 10000, n / 100 % 100, n % 100}; }

}  // namespace

void Revision::CierraParte() {
  if (!abierta_) return;
  abierta_ = false;
  // Only a part the file gets wrong is kept: one that balances in the file
  // changes no difference there (most parts, so most vouchers cost nothing
  // more, and memory follows what is found, not the rows).
  if (parte_.debEscrito == parte_.creEscrito) {
    if (parte_.debLeido != parte_.creLeido)
      sombras_.push_back({Huella(tipo_, numero_, compania_), parte_.debLeido, parte_.creLeido, parte_.debEscrito});
    return;
  }
  Parte p;
  p.texto = static_cast<std::uint32_t>(arena_.size());
  // Longer keys than a column holds are no key of this data: cut, not lost.
  p.largoTipo = static_cast<std::uint16_t>(std::min<std::size_t>(tipo_.size(), 0xFFFF));
  p.largoCompania = static_cast<std::uint16_t>(std::min<std::size_t>(compania_.size(), 0xFFFF));
  arena_.append(tipo_, 0, p.largoTipo);
  arena_.append(compania_, 0, p.largoCompania);
  p.numero = numero_;
  p.fecha = FechaNumero(parte_.fecha);
  p.debLeido = parte_.debLeido;
  p.creLeido = parte_.creLeido;
  p.debEscrito = parte_.debEscrito;
  p.creEscrito = parte_.creEscrito;
  partes_.push_back(p);
}

void Revision::FinDePasada() { CierraParte(); }

void Revision::Termina() {
  CierraParte();
  // The counts and detail are rebuilt from scratch here.
  noCuadran_ = cuadranEnBase_ = 0;
  detalle_.clear();
  // The parts of one voucher brought together by the hash of their key
  // (small entries to sort, not the parts), the earliest first.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> orden(partes_.size());
  for (std::size_t i = 0; i < partes_.size(); ++i) {
    const Parte& p = partes_[i];
    orden[i] = {Huella(TipoDe(p), p.numero, CompaniaDe(p)), static_cast<std::uint32_t>(i)};
  }
  // Sorting the pairs by hash and then by index groups possible duplicates and puts each voucher's
  // earliest part first, which absorbs the rest.
  std::sort(orden.begin(), orden.end());
  std::sort(sombras_.begin(), sombras_.end(), [](const Sombra& a, const Sombra& b) { return a.huella < b.huella; });
  constexpr std::uint32_t kSumada = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < orden.size(); ++i) {
    if (orden[i].second == kSumada) continue;
    Parte& p = partes_[orden[i].second];
    // The same hash may hold other keys too: only equal keys are joined.
    for (std::size_t j = i + 1; j < orden.size() && orden[j].first == orden[i].first; ++j) {
      if (orden[j].second == kSumada) continue;
      const Parte& o = partes_[orden[j].second];
      if (o.numero != p.numero || TipoDe(o) != TipoDe(p) || CompaniaDe(o) != CompaniaDe(p)) continue;
      // A joined part without a date takes one from a later part.
      if (p.fecha == 0) p.fecha = o.fecha;
      Agrega(p.debLeido, o.debLeido);
      Agrega(p.creLeido, o.creLeido);
      Agrega(p.debEscrito, o.debEscrito);
      Agrega(p.creEscrito, o.creEscrito);
      // A part that has been absorbed is marked so it is neither summed again nor reported.
      orden[j].second = kSumada;
    }
    if (p.debEscrito == p.creEscrito) continue;  // joined, the file is right
    // Its parts that only the database gets wrong.
    auto sombra = std::lower_bound(sombras_.begin(), sombras_.end(), orden[i].first,
                                   [](const Sombra& a, std::uint64_t h) { return a.huella < h; });
    for (; sombra != sombras_.end() && sombra->huella == orden[i].first; ++sombra) {
      Agrega(p.debLeido, sombra->debLeido);
      Agrega(p.creLeido, sombra->creLeido);
      Agrega(p.debEscrito, sombra->escrito);
      // A shadow adds the same amount to both written sides, so the file's difference is unchanged
      // while the database sums become complete. Shadows are matched by hash alone.
      Agrega(p.creEscrito, sombra->escrito);
    }
    ++noCuadran_;
    if (p.debLeido == p.creLeido) ++cuadranEnBase_;
    detalle_.push_back(orden[i].second);
  }
  // The scratch vectors and shadows are released, since they are not needed after the join.
  orden = {};
  sombras_ = {};
  const auto n = static_cast<std::uint32_t>(partes_.size());
  // Line findings are indexed after the parts, so Detalle can tell the two apart by comparing with
  // partes_.size().
  for (std::size_t k = 0; k < lineas_.size(); ++k) detalle_.push_back(n + static_cast<std::uint32_t>(k));
  // By voucher, a voucher's row before its lines'.
  struct Llave {
    std::string_view tipo;
    std::int32_t numero;
    std::string_view compania;
    int hallazgo;
  };
  auto llave = [&](std::uint32_t i) {
    if (i < n) {
      const Parte& p = partes_[i];
      return Llave{TipoDe(p), p.numero, CompaniaDe(p), Orden(Hallazgo::NoCuadraEnArchivo)};
    }
    const FilaDetalle& l = lineas_[i - n];
    return Llave{l.tipo, l.numero, l.compania, Orden(l.hallazgo)};
  };
  // Sorting by kind, number and company puts a voucher's row first, because NoCuadraEnArchivo has
  // the lowest order. The stable sort keeps a line's two findings in the order Fila added them.
  std::stable_sort(detalle_.begin(), detalle_.end(), [&](std::uint32_t a, std::uint32_t b) {
    const Llave x = llave(a), y = llave(b);
    if (int c = x.tipo.compare(y.tipo)) return c < 0;
    if (x.numero != y.numero) return x.numero < y.numero;
    if (int c = x.compania.compare(y.compania)) return c < 0;
    return x.hallazgo < y.hallazgo;
  });
  detalle_.shrink_to_fit();
}

FilaDetalle Revision::DetalleDe(const Parte& p) const {
  FilaDetalle d;
  d.hallazgo = Hallazgo::NoCuadraEnArchivo;
  d.tipo.assign(TipoDe(p));
  d.numero = p.numero;
  d.compania.assign(CompaniaDe(p));
  d.fecha = FechaDeNumero(p.fecha);
  d.debitosLeidos = {p.debLeido};
  d.creditosLeidos = {p.creLeido};
  d.debitosEscritos = {p.debEscrito};
  d.creditosEscritos = {p.creEscrito};
  // A voucher's difference is the written debits minus the written credits, the amount by which
  // the file is off.
  d.diferencia = {Resta(p.debEscrito, p.creEscrito)};
  d.cuadraEnBase = p.debLeido == p.creLeido;
  return d;
}

FilaDetalle Revision::Detalle(std::size_t i) const {
  const std::uint32_t k = detalle_[i];
  // The index must be below Filas(); it is not checked.
  return k < partes_.size() ? DetalleDe(partes_[k]) : lineas_[k - partes_.size()];
}

std::string Revision::LineaResumen() const {
  std::string s;
  // The first piece gets the "Revisión: " prefix and later pieces are joined with ", ", so with no
  // findings the result is empty.
  auto parte = [&](const std::string& t) { s += (s.empty() ? "Revisión: " : ", ") + t; };
  if (noCuadran_ > 0) {
    std::string t = noCuadran_ == 1 ? "1 comprobante no cuadra en el archivo"
                                    : Miles(static_cast<std::uint64_t>(noCuadran_)) + " comprobantes no cuadran en el archivo";
    // With a single voucher, the balance count can only be 0 or 1.
    if (noCuadran_ == 1) t += cuadranEnBase_ == 1 ? " (cuadra en la base)" : " (tampoco cuadra en la base)";
    else if (cuadranEnBase_ == 0) t += " (ninguno cuadra en la base)";
    else t += " (" + Cuenta(cuadranEnBase_, "cuadra", "cuadran") + " en la base)";
    parte(t);
  }
  if (debitoYCredito_ > 0) parte(Cuenta(debitoYCredito_, "línea", "líneas") + " con débito y crédito");
  if (cortados_ > 0) parte(Cuenta(cortados_, "importe cortado", "importes cortados") + " a 13 dígitos");
  return s;
}

std::string Revision::CabeceraCsv() {
  return "Hallazgo;Tipo;Número;Compañía;Fecha;Débitos leídos;Créditos leídos;Débitos escritos;Créditos escritos;"
         "Diferencia";
}

std::string Revision::LineaCsv(std::size_t i) const {
  const FilaDetalle f = Detalle(i);
  std::string l = CampoCsv(TextoHallazgo(f));
  // The fields follow CabeceraCsv's order. Kind and company are quoted when needed; numbers, dates
  // and amounts never contain ";" or quotes.
  for (const std::string& c :
       {CampoCsv(f.tipo), std::to_string(f.numero), CampoCsv(f.compania), FechaDDMMAAAA(f.fecha),
        ImporteCsv(f.debitosLeidos), ImporteCsv(f.creditosLeidos), ImporteCsv(f.debitosEscritos),
        ImporteCsv(f.creditosEscritos), ImporteCsv(f.diferencia)})
    l += ";" + c;
  return l;
}

std::string Revision::Csv() const {
  std::string r;
  auto agrega = [&r](const std::string& l) {
    // Each UTF-8 line is converted to Windows-1252 before its CR LF.
    AgregaCp1252(l, r);
    r += "\r\n";
  };
  agrega(CabeceraCsv());
  for (std::size_t i = 0; i < Filas(); ++i) agrega(LineaCsv(i));
  return r;
}

bool Revision::GuardaCsv(const std::string& ruta, bool enSitio) const {
  ArchivoSalida a;
  if (!a.Abre(ruta)) {
    // When the normal open fails, the in-place fallback is used only if the caller allowed it;
    // otherwise nothing is written.
    if (!enSitio) return false;
    a.AbreEnSitio();
  }
  a.EscribeLinea(CabeceraCsv());
  for (std::size_t i = 0; i < Filas(); ++i) a.EscribeLinea(LineaCsv(i));
  a.Cierra();
  return true;
}

}  // namespace velorina
