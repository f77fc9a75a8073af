#include "TablaMemoria.h"

#include <algorithm>
#include <iterator>

#include "../platform/Texto.h"
#include "Filas.h"

namespace velorina::motor {

namespace {

// The length of a key part, in decimal digits, before its text.
void AgregaLargo(std::size_t n, std::string& destino) {
  char b[20];
  char* p = std::end(b);
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  destino.append(p, static_cast<std::size_t>(std::end(b) - p));
}

}  // namespace

bool TablaMemoria::Holgada(std::string_view parte, std::string& destino) const {
  if (reglas_.conocidas) {
    if (reglas_.sinBlancosFinales)
      while (!parte.empty() && parte.back() == ' ') parte.remove_suffix(1);
    // Beyond ASCII an engine that sets case or blanks aside may also equate
    // other letters (accents, widths, ligatures): such keys go to the query.
    const bool holgado = reglas_.sinMayusculas || reglas_.sinBlancosFinales;
    AgregaLargo(parte.size(), destino);
    destino += ':';
    const std::size_t desde = destino.size();
    destino += parte;
    if (!holgado) return true;
    // The part's bytes are in; letters raised in place.
    for (std::size_t i = desde; i < destino.size(); ++i) {
      const char c = destino[i];
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u >= 0x7F) return false;
      if (reglas_.sinMayusculas && c >= 'a' && c <= 'z') destino[i] = static_cast<char>(c - 'a' + 'A');
    }
    return true;
  }
  std::string t = UCase(Trim(parte));
  bool digitos = !t.empty();
  for (char c : t) digitos = digitos && c >= '0' && c <= '9';
  if (digitos) {
    std::size_t ceros = 0;
    while (ceros + 1 < t.size() && t[ceros] == '0') ++ceros;
    t.erase(0, ceros);
  }
  Exacta(t, destino);
  return true;
}

void TablaMemoria::Exacta(std::string_view parte, std::string& destino) {
  AgregaLargo(parte.size(), destino);
  destino += ':';
  destino += parte;
}

void TablaMemoria::Vacia() {
  cargada_ = false;
  arena_ = {};
  entradas_ = {};
  ranuras_ = {};
}

std::size_t TablaMemoria::Ranura(std::string_view holgada, std::size_t huella) const {
  const std::size_t mascara = ranuras_.size() - 1;
  const auto corta = static_cast<std::uint32_t>(huella);
  std::size_t i = huella & mascara;
  while (ranuras_[i].entrada != 0 &&
         (ranuras_[i].huella != corta || ClaveDe(entradas_[ranuras_[i].entrada - 1]) != holgada))
    i = (i + 1) & mascara;
  return i;
}

void TablaMemoria::Crece() {
  ranuras_.assign(std::max<std::size_t>(4096, ranuras_.size() * 4), Casilla{0, 0});
  for (std::uint32_t k = 0; k < entradas_.size(); ++k) {
    const std::size_t huella = std::hash<std::string_view>{}(ClaveDe(entradas_[k]));
    const std::size_t i = Ranura(ClaveDe(entradas_[k]), huella);
    ranuras_[i] = {k + 1, static_cast<std::uint32_t>(huella)};
  }
}

void TablaMemoria::Carga(Conexion& cnn, const char* sql, std::string_view sondas, const Resume& resume,
                         const ReglasTexto& reglas, std::size_t tope) {
  Vacia();
  reglas_ = reglas;
  try {
    if (!Lee(cnn, sql, sondas, resume, tope)) {
      Vacia();
      reglas_ = {};
      Lee(cnn, sql, sondas, resume, tope);
    }
  } catch (const ErrorEjecucion&) {
    Vacia();
  } catch (const std::bad_alloc&) {
    Vacia();
  }
}

bool TablaMemoria::Lee(Conexion& cnn, const char* sql, std::string_view sondas, const Resume& resume,
                       std::size_t tope) {
  Recordset rs;
  rs.Open(sql, cnn);
  // Room for the largest table kept, reserved and not written: a page is
  // taken only when a row reaches it, and the table is never copied as it
  // grows.
  entradas_.reserve(tope);
  arena_.reserve(tope * kBytesPorFila);
  std::string auxiliar;
  std::size_t leidas = 0;
  for (bool hay = rs.RecordCount() > 0; hay && !rs.Eof(); rs.MoveNext()) {
    if (++leidas > tope) {
      Vacia();
      return true;
    }
    holgada_.clear();
    exacta_.clear();
    bool nula = false;
    for (std::size_t i = 0; i < sondas.size(); ++i) {
      const Valor& v = rs.Campo(static_cast<int>(i));
      if (v.EsNulo()) {
        nula = true;  // a Null key equals nothing
        break;
      }
      if (reglas_.conocidas && !(sondas[i] == 'E' ? v.Entero() != nullptr : v.Texto() != nullptr)) return false;
      std::string_view t = VistaTexto(v, auxiliar);
      if (!reglas_.conocidas) Exacta(t, exacta_);
      if (!Holgada(t, holgada_)) return false;
    }
    if (nula) continue;
    const Dato dato = resume(rs, auxiliar);
    // Up to seven tenths full: a slot and its hash share a cache line with
    // their neighbours, so a longer probe costs little.
    if ((entradas_.size() + 1) * 10 > ranuras_.size() * 7) Crece();
    const std::size_t huella = std::hash<std::string_view>{}(holgada_);
    const std::size_t ranura = Ranura(holgada_, huella);
    if (ranuras_[ranura].entrada != 0) {
      Entrada& otra = entradas_[ranuras_[ranura].entrada - 1];
      if (otra.nulo != dato.nulo || DatoDe(otra) != dato.texto) otra.varias = true;
      continue;
    }
    Entrada e{static_cast<std::uint32_t>(arena_.size()), static_cast<std::uint32_t>(holgada_.size()), kMisma,
              static_cast<std::uint32_t>(dato.texto.size()), dato.nulo, false};
    arena_ += holgada_;
    if (!reglas_.conocidas && exacta_ != holgada_) {
      e.largoExacta = static_cast<std::uint32_t>(exacta_.size());
      arena_ += exacta_;
    }
    arena_ += dato.texto;
    entradas_.push_back(e);
    ranuras_[ranura] = {static_cast<std::uint32_t>(entradas_.size()), static_cast<std::uint32_t>(huella)};
  }
  // Not shrunk: at most twice what it holds, and a copy of a large table
  // costs its pages again.
  cargada_ = true;
  return true;
}

TablaMemoria::Hallazgo TablaMemoria::Busca(std::initializer_list<std::string_view> clave, Dato& dato) {
  holgada_.clear();
  exacta_.clear();
  for (std::string_view parte : clave) {
    if (!reglas_.conocidas) Exacta(parte, exacta_);
    if (!Holgada(parte, holgada_)) return Hallazgo::Consulta;
  }
  const std::uint32_t ranura =
      ranuras_.empty() ? 0 : ranuras_[Ranura(holgada_, std::hash<std::string_view>{}(holgada_))].entrada;
  if (ranura == 0) return Hallazgo::Ninguna;
  const Entrada& e = entradas_[ranura - 1];
  if (e.varias) return Hallazgo::Consulta;
  if (!reglas_.conocidas) {
    // Loosely equal is not equal: only the row's own bytes are sure.
    const std::string_view exacta =
        e.largoExacta == kMisma ? ClaveDe(e) : std::string_view(arena_.data() + e.inicio + e.largoHolgada, e.largoExacta);
    if (exacta != exacta_) return Hallazgo::Consulta;
  }
  dato = {e.nulo, DatoDe(e)};
  return Hallazgo::Una;
}

}  // namespace velorina::motor
