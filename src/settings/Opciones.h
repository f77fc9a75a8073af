// The rules of the connection options, shared by the options window and
// `velorina-export conexion`: the same checks, messages and values saved.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "MdMovi.h"

namespace velorina {

// The longest text each field holds.
inline constexpr std::size_t kLargoServidor = 250;
inline constexpr std::size_t kLargoBase = 100;
inline constexpr std::size_t kLargoUsuario = 100;
inline constexpr std::size_t kLargoClave = 50;

// The user name the window starts with.
inline constexpr const char* kUsuarioPorDefecto = "tarnix";

// The defaults a type puts into the server (or directory) and database fields.
std::string ServidorPorDefecto(TipoConexion tipo);
std::string BasePorDefecto(TipoConexion tipo);  // "dbcon", or "dbcon" + the year's two digits + ".mdb"

// The field a failed check points at.
enum class CampoOpcion { Tipo, Servidor, Usuario };

struct RechazoOpcion {
  std::string mensaje;
  std::string titulo;
  CampoOpcion campo;
};

// The checks of "Aceptar", in order; nullopt when every one passes. No type
// chosen is `tipo` empty. Only the exact empty text counts as missing.
std::optional<RechazoOpcion> ChecaOpciones(std::optional<TipoConexion> tipo, const std::string& servidor,
                                           const std::string& usuario);

// Whether the file system holds what the text names: an existing file or
// directory, with or without a final separator. `*` (any run of characters)
// and `?` (one character) are wildcards; every other character, brackets and
// backslashes included, stands for itself.
bool ExisteEnDisco(const std::string& texto);

// The server or data directory as it is saved: a data directory ends in the
// separator.
std::string ServidorAGrabar(TipoConexion tipo, const std::string& servidor);

}  // namespace velorina
