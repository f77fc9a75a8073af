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

std::string SinSecretos(std::string mensaje, const std::vector<std::string>& secretos) {
  for (const std::string& s : secretos) {
    if (s.empty()) continue;
    for (std::size_t p = mensaje.find(s); p != std::string::npos; p = mensaje.find(s, p))
      mensaje.replace(p, s.size(), "***");
  }
  return mensaje;
}

}  // namespace velorina
