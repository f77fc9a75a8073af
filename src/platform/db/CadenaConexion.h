// The key=value pairs of an OLE DB connection string. Keys are matched
// without regard to case; values are kept as written (the settings are
// inserted unescaped, so a ";" in a value splits it, as with OLE DB).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velorina {

class CadenaConexion {
 public:
  explicit CadenaConexion(std::string_view cadena);
  // The value of a key; the last one when it appears twice.
  std::optional<std::string> Valor(std::string_view clave) const;
  std::string ValorO(std::string_view clave, std::string_view defecto = {}) const;

 private:
  std::vector<std::pair<std::string, std::string>> pares_;  // key upper-cased
};

// ASCII upper case, for keys and column names.
std::string MayusculasAscii(std::string_view s);

// The message with every non-empty secret cut out where it stands as a whole
// token (bounded by the message's ends, blanks, quotes or punctuation), so
// that no password or connection string reaches a prompt; never inside a word.
std::string SinSecretos(std::string mensaje, const std::vector<std::string>& secretos);

}  // namespace velorina
