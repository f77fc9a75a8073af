#include "CadenaConexion.h"

#include "../Texto.h"

namespace velorina {

std::string MayusculasAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

CadenaConexion::CadenaConexion(std::string_view cadena) {
  while (!cadena.empty()) {
    std::size_t fin = cadena.find(';');
    std::string_view par = cadena.substr(0, fin);
    cadena = fin == std::string_view::npos ? std::string_view{} : cadena.substr(fin + 1);
    std::size_t igual = par.find('=');
    if (igual == std::string_view::npos) continue;
    std::string clave = MayusculasAscii(Trim(par.substr(0, igual)));
    if (!clave.empty()) pares_.emplace_back(std::move(clave), std::string(par.substr(igual + 1)));
  }
}

std::optional<std::string> CadenaConexion::Valor(std::string_view clave) const {
  std::string buscada = MayusculasAscii(clave);
  for (auto it = pares_.rbegin(); it != pares_.rend(); ++it)
    if (it->first == buscada) return it->second;
  return std::nullopt;
}

std::string CadenaConexion::ValorO(std::string_view clave, std::string_view defecto) const {
  auto v = Valor(clave);
  return v ? *v : std::string(defecto);
}

namespace {

// Part of a word: ASCII letters and digits, "_", and every byte of a
// character beyond ASCII.
bool DeUnaPalabra(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 0x80;
}

// The keys whose value is a credential, in OLE DB's and ODBC's spellings
// ("Jet OLEDB:Database Password" ends in one of them).
constexpr std::string_view kClavesSecretas[] = {"PASSWORD", "PWD", "USER ID", "USERID", "USERNAME", "UID", "USER"};

bool EmpiezaSinMayusculas(std::string_view s, std::size_t p, std::string_view clave) {
  if (s.size() - p < clave.size()) return false;
  for (std::size_t k = 0; k < clave.size(); ++k) {
    char c = s[p + k];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != clave[k]) return false;
  }
  return true;
}

// Where the value of a credential key that starts at `p` begins, if one
// does: the key as a whole word, then "=" (blanks around it allowed).
std::size_t ValorDeClave(std::string_view s, std::size_t p) {
  if (p > 0 && DeUnaPalabra(s[p - 1])) return std::string_view::npos;
  for (std::string_view clave : kClavesSecretas) {
    if (!EmpiezaSinMayusculas(s, p, clave)) continue;
    std::size_t i = p + clave.size();
    while (i < s.size() && s[i] == ' ') ++i;
    if (i == s.size() || s[i] != '=') continue;
    ++i;
    while (i < s.size() && s[i] == ' ') ++i;
    return i;
  }
  return std::string_view::npos;
}

// Where a value that starts at `i` ends: its closing brace or quote (a
// doubled one stands for itself), else the next ";" or the end.
std::size_t FinDeValor(std::string_view s, std::size_t i) {
  if (i < s.size() && (s[i] == '{' || s[i] == '"' || s[i] == '\'')) {
    const char cierre = s[i] == '{' ? '}' : s[i];
    for (std::size_t k = i + 1; k < s.size(); ++k) {
      if (s[k] != cierre) continue;
      if (k + 1 < s.size() && s[k + 1] == cierre) {
        ++k;
        continue;
      }
      return k + 1;
    }
    return s.size();
  }
  const std::size_t fin = s.find(';', i);
  return fin == std::string_view::npos ? s.size() : fin;
}

}  // namespace

std::string SinSecretos(std::string mensaje, const std::vector<std::string>& cadenas) {
  for (const std::string& c : cadenas) {
    if (c.empty()) continue;
    for (std::size_t p = mensaje.find(c); p != std::string::npos; p = mensaje.find(c, p + 3))
      mensaje.replace(p, c.size(), "***");
  }
  std::string r;
  r.reserve(mensaje.size());
  for (std::size_t p = 0; p < mensaje.size();) {
    const std::size_t valor = ValorDeClave(mensaje, p);
    if (valor == std::string_view::npos) {
      r += mensaje[p++];
      continue;
    }
    r.append(mensaje, p, valor - p);
    r += "***";
    p = FinDeValor(mensaje, valor);
  }
  return r;
}

}  // namespace velorina
