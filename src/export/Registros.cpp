#include "Registros.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "../platform/Errores.h"
#include "../platform/Texto.h"
#include "Campos.h"

namespace velorina {

namespace {

// Runs every step straight through: errors reach the caller.
struct SinGuardia {
  template <class F>
  bool Paso(F&& paso) {
    paso();
    return true;
  }
  template <class F>
  bool Prueba(F&& condicion) {
    return static_cast<bool>(condicion());
  }
};

// One field: a step that appends to `d`. A failed attempt leaves `d` as it
// was, so a retry does not repeat characters and an ignored field is missing.
template <class G, class D, class F>
void Campo(G& g, D& d, F&& agrega) {
  g.Paso([&] {
    const std::size_t antes = d.size();
    try {
      agrega();
    } catch (...) {
      d.resize(antes);
      throw;
    }
  });
}

// The text of a value without a copy when it is text already.
std::string_view Vista(const Valor& v, std::string& tmp) {
  if (const std::string* s = v.Texto()) return *s;
  tmp.clear();
  AgregaTexto(v, tmp);
  return tmp;
}

template <class D>
void AgregaAAAAMMDD(const Valor& v, D& d) {
  Fecha f = ComoFecha(v);
  if (f.anio < 0 || f.anio > 9999) {
    d.append(FormatoAAAAMMDD(f));
    return;
  }
  char b[8] = {static_cast<char>('0' + f.anio / 1000),     static_cast<char>('0' + f.anio / 100 % 10),
               static_cast<char>('0' + f.anio / 10 % 10),  static_cast<char>('0' + f.anio % 10),
               static_cast<char>('0' + f.mes / 10 % 10),   static_cast<char>('0' + f.mes % 10),
               static_cast<char>('0' + f.dia / 10 % 10),   static_cast<char>('0' + f.dia % 10)};
  d.append(b, sizeof b);
}

template <class G, class D>
void ArmaContable(const EntradaContable& e, D& r, G& g, Importe* importe = nullptr) {
  std::string tmp;  // text of a non-text value
  // The query selects "01" and "05"; a server whose "=" ignores trailing
  // blanks also lets "01 " through, which must not push the record out.
  Campo(g, r, [&] { AgregaAjustaDer(Vista(e.MOV_CIA, tmp), 2, r); });
  // The date goes in twice: once written, its text is copied the second time.
  std::size_t fecha = 0, largoFecha = 0;
  bool hayFecha = false;
  Campo(g, r, [&] {
    const std::size_t desde = r.size();
    AgregaAAAAMMDD(e.MOV_FEC, r);
    fecha = desde;
    largoFecha = r.size() - desde;
    hayFecha = true;
  });
  Campo(g, r, [&] {
    std::string_view tip = Vista(e.MOV_TIP, tmp);
    if (Largo(tip) < 3) AgregaRellenaIzq(tip, 2, "0", r);
    else r.append(Izquierda(tip, 2));
  });
  Campo(g, r, [&] { AgregaAjustaDer(Vista(e.MOV_CUE, tmp), 12, r); });
  Campo(g, r, [&] { AgregaRellenaIzq(Vista(e.MOV_DOC, tmp), 8, "0", r); });
  Campo(g, r, [&] {
    if (hayFecha) r.append(r.data() + fecha, largoFecha);
    else AgregaAAAAMMDD(e.MOV_FEC, r);
  });
  Campo(g, r, [&] { AgregaAjustaDer(Vista(e.MOV_DET, tmp), 40, r); });
  Campo(g, r, [&] { AgregaRellenaIzq(EsBlanco(e.nit) ? std::string_view("0") : e.nit, 11, "0", r); });

  // Amount: the debit when it is above 0, else the credit, whatever it holds.
  const bool debito = g.Prueba([&] { return VaAlDebito(ComoMoneda(e.MOV_DEB)); });
  Campo(g, r, [&] { r.push_back(debito ? 'D' : 'C'); });
  Moneda monto;
  g.Paso([&] { monto = ComoMoneda(debito ? e.MOV_DEB : e.MOV_CRE); });
  if (importe) *importe = {debito, monto};
  const CamposImporte campos = CamposDelImporte(monto);
  Campo(g, r, [&] { r.append(campos.entero, sizeof campos.entero); });
  Campo(g, r, [&] { r.append(campos.decimales, sizeof campos.decimales); });

  Campo(g, r, [&] { AgregaAjustaDer(Vista(e.MOV_TIP, tmp), 3, r); });
  Campo(g, r, [&] { AgregaRellenaIzq(Vista(e.MOV_AGE, tmp), 4, "0", r); });
  Campo(g, r, [&] { AgregaAjustaDer(e.agencia, 6, r); });
}

template <class G, class D>
void ArmaCredito(const EntradaCredito& e, Moneda& redondeado, D& l, G& g) {
  std::string tmp;
  Campo(g, l, [&] {
    // A Null company is "any other value".
    std::string_view cia = e.FAC_CIA.EsNulo() ? std::string_view() : Vista(e.FAC_CIA, tmp);
    l.append(Trim(cia) == "05" ? "50" : "01");
  });
  Campo(g, l, [&] { AgregaAAAAMMDD(e.FAC_FEC, l); });
  Campo(g, l, [&] { AgregaRellenaIzq(Vista(e.FAC_NUM, tmp), 7, "0", l); });
  Campo(g, l, [&] { AgregaRellenaIzq(e.cliente, 11, "0", l); });
  Campo(g, l, [&] { AgregaRellenaIzq(e.agencia, 5, "0", l); });
  Campo(g, l, [&] { AgregaAjustaDer(e.nombreAgencia, 7, l); });
  g.Paso([&] { redondeado = RedondeaPar(ComoMoneda(e.FAC_NET)); });
  Campo(g, l, [&] {
    std::string plano;
    AgregaTextoPlano(redondeado, plano);
    AgregaRellenaIzq(plano, 13, "0", l);
  });
  l.append("0000000P");
}

// Builds with `arma` straight through first: a record without errors needs no
// prompt, so the step-by-step form runs only when that attempt fails. The
// attempt touches nothing but `d`, which is put back before the guarded run;
// errors the prompt does not handle propagate as they would from it.
template <class D, class Directo, class Guardado>
void ArmaRapido(D& d, Directo&& directo, Guardado&& guardado) {
  const std::size_t antes = d.size();
  try {
    directo();
    return;
  } catch (const ErrorEjecucion&) {
  } catch (const std::bad_alloc&) {
  }
  d.resize(antes);
  guardado();
}

// Both builders write into a Renglon, whose appends cost less than a
// string's, and hand over what they built, also when a field ends the run
// (Abort): the fields before it are in the record, as field by field.
template <class Arma>
void ArmaEn(std::string& destino, Arma&& arma) {
  Renglon r;
  try {
    arma(r);
  } catch (...) {
    destino.append(r.vista());
    throw;
  }
  destino.append(r.vista());
}

// The integer part's text of `monto` written backwards from `fin`: its digits
// and "-" when negative. Returns where it starts.
char* TextoEntero(Moneda monto, char* fin) noexcept {
  const std::int64_t v = monto.diezmilesimas;
  // |INT64_MIN| does not fit: the unsigned magnitude.
  std::uint64_t entero = (v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v)) / 10000;
  char* p = fin;
  do {
    *--p = static_cast<char>('0' + entero % 10);
    entero /= 10;
  } while (entero);
  if (v < 0) *--p = '-';
  return p;
}

std::uint64_t Magnitud(Moneda m) noexcept {
  return m.diezmilesimas < 0 ? 0 - static_cast<std::uint64_t>(m.diezmilesimas)
                             : static_cast<std::uint64_t>(m.diezmilesimas);
}

}  // namespace

CamposImporte CamposDelImporte(Moneda monto) noexcept {
  CamposImporte c;
  char buf[24];
  char* fin = buf + sizeof buf;
  const char* p = TextoEntero(monto, fin);
  const auto largo = static_cast<std::size_t>(fin - p);
  c.cortado = largo > sizeof c.entero;
  if (c.cortado) {
    std::memcpy(c.entero, p, sizeof c.entero);
  } else {
    std::memset(c.entero, '0', sizeof c.entero - largo);
    std::memcpy(c.entero + sizeof c.entero - largo, p, largo);
  }
  const std::uint64_t centesimas = Magnitud(monto) % 10000 / 100;
  c.decimales[0] = static_cast<char>('0' + centesimas / 10);
  c.decimales[1] = static_cast<char>('0' + centesimas % 10);
  return c;
}

bool ImporteCortado(Moneda monto) noexcept {
  // 13 characters: 13 digits, or the sign and 12.
  const std::uint64_t entero = Magnitud(monto) / 10000;
  return entero >= (monto.diezmilesimas < 0 ? 1'000'000'000'000ull : 10'000'000'000'000ull);
}

Moneda MontoEscrito(Moneda monto) noexcept {
  if (!ImporteCortado(monto)) {
    // Whole, cut to hundredths: no text needed.
    const std::uint64_t m = Magnitud(monto);
    const auto v = static_cast<std::int64_t>(m - m % 100);
    return {monto.diezmilesimas < 0 ? -v : v};
  }
  char buf[24];
  char* const fin = buf + sizeof buf;
  const char* p = TextoEntero(monto, fin);
  const bool negativo = *p == '-';
  if (negativo) ++p;
  // The digits the field keeps: 13 characters, the sign among them. At most
  // 13 digits, so the amount below stays in range.
  const char* hasta = std::min<const char*>(fin, p + (negativo ? 12 : 13));
  std::int64_t entero = 0;
  for (; p < hasta; ++p) entero = entero * 10 + (*p - '0');
  const auto v = entero * 10000 + static_cast<std::int64_t>(Magnitud(monto) % 10000 / 100 * 100);
  return {negativo ? -v : v};
}

void ArmaRegistroContable(const EntradaContable& e, std::string& registro, Guardia& g, Importe* importe) {
  ArmaEn(registro, [&](Renglon& r) {
    ArmaRapido(
        r,
        [&] {
          SinGuardia sg;
          ArmaContable(e, r, sg, importe);
        },
        [&] { ArmaContable(e, r, g, importe); });
  });
}

std::string RegistroContable(const EntradaContable& e) {
  std::string r;
  r.reserve(128);
  SinGuardia g;
  ArmaContable(e, r, g);
  return r;
}

void ArmaLineaCredito(const EntradaCredito& e, Moneda& redondeado, std::string& linea, Guardia& g) {
  // The kept amount changes only as the guarded run would change it.
  const Moneda previo = redondeado;
  ArmaEn(linea, [&](Renglon& l) {
    ArmaRapido(
        l,
        [&] {
          SinGuardia sg;
          ArmaCredito(e, redondeado, l, sg);
        },
        [&] {
          redondeado = previo;
          ArmaCredito(e, redondeado, l, g);
        });
  });
}

std::string LineaCredito(const EntradaCredito& e, Moneda& redondeado) {
  std::string l;
  l.reserve(64);
  SinGuardia g;
  ArmaCredito(e, redondeado, l, g);
  return l;
}

}  // namespace velorina
