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
#include "Escritor.h"

namespace velorina {

namespace {

// Sums stay in currency's range: one beyond it stays at its edge, which
// still reads as a difference.
void Agrega(std::int64_t& a, std::int64_t b) {
  if (__builtin_add_overflow(a, b, &a))
    a = b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int64_t Resta(std::int64_t a, std::int64_t b) {
  std::int64_t d;
  if (__builtin_sub_overflow(a, b, &d))
    d = a > b ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return d;
}

// Digits of a count with "." every three from the right, as the summary's.
std::string Miles(long n) {
  const std::string d = std::to_string(n < 0 ? 0 : n);
  std::string r;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (i > 0 && (d.size() - i) % 3 == 0) r += '.';
    r += d[i];
  }
  return r;
}

std::string Cuenta(long n, const char* uno, const char* varios) { return Miles(n) + " " + (n == 1 ? uno : varios); }

int Orden(Hallazgo h) { return static_cast<int>(h); }

// A CSV field, quoted when it holds the separator, a quote or a line break.
std::string CampoCsv(std::string_view t) {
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
  const std::uint64_t mag = negativo ? 0 - static_cast<std::uint64_t>(m.diezmilesimas)
                                     : static_cast<std::uint64_t>(m.diezmilesimas);
  std::string dec = std::to_string(10000 + mag % 10000).substr(1);
  while (dec.size() > 2 && dec.back() == '0') dec.pop_back();
  return (negativo ? "-" : "") + std::to_string(mag / 10000) + "," + dec;
}

std::string FechaDDMMAAAA(const Fecha& f) {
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
  return {};
}

void Revision::Sumas::Suma(const Sumas& o) {
  if (fecha == Fecha{}) fecha = o.fecha;
  Agrega(debLeido, o.debLeido);
  Agrega(creLeido, o.creLeido);
  Agrega(debEscrito, o.debEscrito);
  Agrega(creEscrito, o.creEscrito);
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
  if (!f.MOV_FEC) return f.fecha;
  return SinFallar<Fecha>([&] { return ComoFecha(*f.MOV_FEC); });
}

}  // namespace

void Revision::Fila(const FilaRevisada& f) {
  if (abierta_ && (f.numero != numero_ || f.tipo != tipo_ || f.compania != compania_)) CierraParte();
  if (!abierta_) {
    tipo_.assign(f.tipo);
    compania_.assign(f.compania);
    numero_ = f.numero;
    parte_ = Sumas{};
    parte_.fecha = FechaDe(f);
    abierta_ = true;
  }
  const bool cortado = ImporteCortado(f.escrito.monto);
  const Moneda escrito = MontoEscrito(f.escrito.monto);
  Agrega(parte_.debLeido, f.debito.diezmilesimas);
  Agrega(parte_.creLeido, f.credito.diezmilesimas);
  Agrega(f.escrito.debito ? parte_.debEscrito : parte_.creEscrito, escrito.diezmilesimas);

  const bool ambos = f.debito.diezmilesimas > 0 && f.credito.diezmilesimas > 0;
  if (!ambos && !cortado) return;
  FilaDetalle l;
  l.tipo.assign(f.tipo);
  l.numero = f.numero;
  l.compania.assign(f.compania);
  l.fecha = FechaDe(f);
  l.debitosLeidos = f.debito;
  l.creditosLeidos = f.credito;
  (f.escrito.debito ? l.debitosEscritos : l.creditosEscritos) = escrito;
  l.diferencia = {Resta(f.debito.diezmilesimas, l.debitosEscritos.diezmilesimas)};
  Agrega(l.diferencia.diezmilesimas, Resta(f.credito.diezmilesimas, l.creditosEscritos.diezmilesimas));
  if (ambos) {
    l.hallazgo = Hallazgo::DebitoYCredito;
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
  if (const std::string* s = v.Texto()) return *s;
  tmp = SinFallar<std::string>([&] { return v.EsNulo() ? std::string() : ComoTexto(v); });
  return tmp;
}

}  // namespace

void Revision::Fila(const EntradaContable& e, const Valor& MOV_NUM, const Importe& escrito) {
  FilaRevisada f;
  f.tipo = Texto(e.MOV_TIP, tmpTipo_);
  f.compania = Texto(e.MOV_CIA, tmpCompania_);
  f.numero = SinFallar<std::int32_t>([&] { return ComoEntero32(MOV_NUM); });
  f.MOV_FEC = &e.MOV_FEC;
  f.debito = SinFallar<Moneda>([&] { return ComoMoneda(e.MOV_DEB); });
  f.credito = SinFallar<Moneda>([&] { return ComoMoneda(e.MOV_CRE); });
  f.escrito = escrito;
  Fila(f);
}

void Revision::CierraParte() {
  if (!abierta_) return;
  abierta_ = false;
  // A part that balances both ways changes no difference: nothing to keep
  // or to join (most parts, so most vouchers cost nothing more).
  if (parte_.Cuadra()) return;
  partes_.push_back({Clave{std::move(tipo_), numero_, std::move(compania_)}, parte_});
  tipo_.clear();
  compania_.clear();
}

void Revision::FinDePasada() { CierraParte(); }

namespace {

// The order of the detail: by voucher, a voucher's row before its lines'.
bool AntesEnDetalle(const FilaDetalle& a, const FilaDetalle& b) {
  if (int c = a.tipo.compare(b.tipo)) return c < 0;
  if (a.numero != b.numero) return a.numero < b.numero;
  if (int c = a.compania.compare(b.compania)) return c < 0;
  return Orden(a.hallazgo) < Orden(b.hallazgo);
}

std::uint64_t Huella(const std::tuple<std::string, std::int32_t, std::string>& clave) {
  std::uint64_t h = std::hash<std::string>{}(std::get<0>(clave));
  h = h * 1000003u ^ static_cast<std::uint32_t>(std::get<1>(clave));
  return h * 1000003u ^ std::hash<std::string>{}(std::get<2>(clave));
}

}  // namespace

void Revision::Termina() {
  CierraParte();
  noCuadran_ = cuadranEnBase_ = 0;
  // The parts of one voucher brought together by the hash of their key
  // (small entries to sort, not the parts), in the order they ended.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> orden(partes_.size());
  for (std::size_t i = 0; i < partes_.size(); ++i) orden[i] = {Huella(partes_[i].clave), static_cast<std::uint32_t>(i)};
  std::sort(orden.begin(), orden.end());
  std::vector<bool> sumada(partes_.size(), false);
  std::vector<FilaDetalle> filas;
  for (std::size_t i = 0; i < orden.size(); ++i) {
    const std::uint32_t k = orden[i].second;
    if (sumada[k]) continue;
    Sumas s = partes_[k].sumas;
    // The same hash may hold other keys too: only equal keys are joined.
    for (std::size_t j = i + 1; j < orden.size() && orden[j].first == orden[i].first; ++j) {
      const std::uint32_t o = orden[j].second;
      if (!sumada[o] && partes_[o].clave == partes_[k].clave) {
        s.Suma(partes_[o].sumas);
        sumada[o] = true;
      }
    }
    if (s.debEscrito == s.creEscrito) continue;  // off in the database only: the file is right
    Clave& clave = partes_[k].clave;
    FilaDetalle d;
    d.hallazgo = Hallazgo::NoCuadraEnArchivo;
    d.tipo = std::move(std::get<0>(clave));
    d.numero = std::get<1>(clave);
    d.compania = std::move(std::get<2>(clave));
    d.fecha = s.fecha;
    d.debitosLeidos = {s.debLeido};
    d.creditosLeidos = {s.creLeido};
    d.debitosEscritos = {s.debEscrito};
    d.creditosEscritos = {s.creEscrito};
    d.diferencia = {Resta(s.debEscrito, s.creEscrito)};
    d.cuadraEnBase = s.debLeido == s.creLeido;
    ++noCuadran_;
    if (d.cuadraEnBase) ++cuadranEnBase_;
    filas.push_back(std::move(d));
  }
  partes_ = {};
  filas.insert(filas.end(), std::make_move_iterator(lineas_.begin()), std::make_move_iterator(lineas_.end()));
  lineas_ = {};
  // Sorted through their positions: the rows themselves move once.
  std::vector<std::uint32_t> posicion(filas.size());
  for (std::size_t i = 0; i < filas.size(); ++i) posicion[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(posicion.begin(), posicion.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return AntesEnDetalle(filas[a], filas[b]); });
  detalle_.clear();
  detalle_.reserve(filas.size());
  for (std::uint32_t p : posicion) detalle_.push_back(std::move(filas[p]));
}

std::string Revision::LineaResumen() const {
  std::string s;
  auto parte = [&](const std::string& t) { s += (s.empty() ? "Revisión: " : ", ") + t; };
  if (noCuadran_ > 0) {
    std::string t = noCuadran_ == 1 ? "1 comprobante no cuadra en el archivo"
                                    : Miles(noCuadran_) + " comprobantes no cuadran en el archivo";
    if (noCuadran_ == 1) t += cuadranEnBase_ == 1 ? " (cuadra en la base)" : " (tampoco cuadra en la base)";
    else if (cuadranEnBase_ == 0) t += " (ninguno cuadra en la base)";
    else t += " (" + Cuenta(cuadranEnBase_, "cuadra", "cuadran") + " en la base)";
    parte(t);
  }
  if (debitoYCredito_ > 0) parte(Cuenta(debitoYCredito_, "línea", "líneas") + " con débito y crédito");
  if (cortados_ > 0) parte(Cuenta(cortados_, "importe cortado", "importes cortados") + " a 13 dígitos");
  return s;
}

std::vector<std::string> Revision::LineasCsv() const {
  std::vector<std::string> r;
  r.reserve(detalle_.size() + 1);
  r.push_back(
      "Hallazgo;Tipo;Número;Compañía;Fecha;Débitos leídos;Créditos leídos;Débitos escritos;Créditos escritos;"
      "Diferencia");
  for (const FilaDetalle& f : detalle_) {
    std::string l = CampoCsv(TextoHallazgo(f));
    for (const std::string& c :
         {CampoCsv(f.tipo), std::to_string(f.numero), CampoCsv(f.compania), FechaDDMMAAAA(f.fecha),
          ImporteCsv(f.debitosLeidos), ImporteCsv(f.creditosLeidos), ImporteCsv(f.debitosEscritos),
          ImporteCsv(f.creditosEscritos), ImporteCsv(f.diferencia)})
      l += ";" + c;
    r.push_back(std::move(l));
  }
  return r;
}

std::string Revision::Csv() const {
  std::string r;
  for (const std::string& l : LineasCsv()) {
    AgregaCp1252(l, r);
    r += "\r\n";
  }
  return r;
}

void Revision::GuardaCsv(const std::string& ruta) const {
  ArchivoSalida a;
  if (!a.Abre(ruta)) a.AbreEnSitio();
  for (const std::string& l : LineasCsv()) a.EscribeLinea(l);
  a.Cierra();
}

}  // namespace velorina
