#include "Revision.h"

#include <algorithm>
#include <cstdio>
#include <limits>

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

void Revision::Fila(const FilaRevisada& f) {
  if (abierta_ && (f.numero != numero_ || f.tipo != tipo_ || f.compania != compania_)) CierraParte();
  if (!abierta_) {
    tipo_.assign(f.tipo);
    compania_.assign(f.compania);
    numero_ = f.numero;
    parte_ = Sumas{};
    parte_.fecha = f.fecha;
    abierta_ = true;
  }
  const CamposImporte campos = CamposDelImporte(f.escrito.monto);
  const Moneda escrito = MontoEscrito(f.escrito.monto);
  Agrega(parte_.debLeido, f.debito.diezmilesimas);
  Agrega(parte_.creLeido, f.credito.diezmilesimas);
  Agrega(f.escrito.debito ? parte_.debEscrito : parte_.creEscrito, escrito.diezmilesimas);

  const bool ambos = f.debito.diezmilesimas > 0 && f.credito.diezmilesimas > 0;
  if (!ambos && !campos.cortado) return;
  FilaDetalle l;
  l.tipo.assign(f.tipo);
  l.numero = f.numero;
  l.compania.assign(f.compania);
  l.fecha = f.fecha;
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
  if (campos.cortado) {
    l.hallazgo = Hallazgo::Cortado13;
    lineas_.push_back(std::move(l));
    ++cortados_;
  }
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
  f.fecha = SinFallar<Fecha>([&] { return ComoFecha(e.MOV_FEC); });
  f.debito = SinFallar<Moneda>([&] { return ComoMoneda(e.MOV_DEB); });
  f.credito = SinFallar<Moneda>([&] { return ComoMoneda(e.MOV_CRE); });
  f.escrito = escrito;
  Fila(f);
}

void Revision::CierraParte() {
  if (!abierta_) return;
  abierta_ = false;
  Clave clave{std::move(tipo_), numero_, std::move(compania_)};
  tipo_.clear();
  compania_.clear();
  auto it = pendientes_.find(clave);
  if (it == pendientes_.end()) {
    if (!parte_.Cuadra()) pendientes_.emplace(std::move(clave), parte_);
    return;
  }
  it->second.Suma(parte_);
  if (it->second.Cuadra()) pendientes_.erase(it);
}

void Revision::FinDePasada() { CierraParte(); }

void Revision::Termina() {
  CierraParte();
  detalle_.clear();
  noCuadran_ = cuadranEnBase_ = 0;
  for (const auto& [clave, s] : pendientes_) {
    if (s.debEscrito == s.creEscrito) continue;  // off in the database only: the file is right
    FilaDetalle d;
    d.hallazgo = Hallazgo::NoCuadraEnArchivo;
    d.tipo = std::get<0>(clave);
    d.numero = std::get<1>(clave);
    d.compania = std::get<2>(clave);
    d.fecha = s.fecha;
    d.debitosLeidos = {s.debLeido};
    d.creditosLeidos = {s.creLeido};
    d.debitosEscritos = {s.debEscrito};
    d.creditosEscritos = {s.creEscrito};
    d.diferencia = {Resta(s.debEscrito, s.creEscrito)};
    d.cuadraEnBase = s.debLeido == s.creLeido;
    ++noCuadran_;
    if (d.cuadraEnBase) ++cuadranEnBase_;
    detalle_.push_back(std::move(d));
  }
  pendientes_.clear();
  detalle_.insert(detalle_.end(), std::make_move_iterator(lineas_.begin()), std::make_move_iterator(lineas_.end()));
  lineas_.clear();
  lineas_.shrink_to_fit();
  std::stable_sort(detalle_.begin(), detalle_.end(), [](const FilaDetalle& a, const FilaDetalle& b) {
    return std::tie(a.tipo, a.numero, a.compania) < std::tie(b.tipo, b.numero, b.compania) ||
           (std::tie(a.tipo, a.numero, a.compania) == std::tie(b.tipo, b.numero, b.compania) &&
            Orden(a.hallazgo) < Orden(b.hallazgo));
  });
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
