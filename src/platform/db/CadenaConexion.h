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

// The message with the credentials taken out: each connection string of
// `cadenas` wherever it stands whole, and the value of every user or
// password key (PWD=, Password=, UID=, User ID=, in any case) up to ";" or
// the end, or to its closing brace or quote, each written "***". A password
// is never looked for as a word of free text: stars where a common word
// stood ("Unable *** connect") would garble the message and give the
// password away. So the message reads the same whatever the password.
std::string SinSecretos(std::string mensaje, const std::vector<std::string>& cadenas);

}  // namespace velorina
