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

}  // namespace

std::string SinSecretos(std::string mensaje, const std::vector<std::string>& secretos) {
  for (const std::string& s : secretos) {
    if (s.empty()) continue;
    for (std::size_t p = mensaje.find(s); p != std::string::npos;) {
      const std::size_t fin = p + s.size();
      // Only a whole token: inside a word a short secret would garble the
      // message and, by where the stars fall, give itself away.
      const bool solo = (p == 0 || !DeUnaPalabra(mensaje[p - 1])) && (fin == mensaje.size() || !DeUnaPalabra(mensaje[fin]));
      if (!solo) {
        p = mensaje.find(s, p + 1);
        continue;
      }
      mensaje.replace(p, s.size(), "***");
      p = mensaje.find(s, p + 3);
    }
  }
  return mensaje;
}

}  // namespace velorina
