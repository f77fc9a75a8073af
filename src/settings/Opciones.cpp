/*
 * Defaults, ordered checks and the data-directory test of the connection options. ExisteEnDisco
 * splits the text at each separator and Recorre resolves it part by part, listing a folder only
 * for a part with a wildcard and matching its names with Coincide; the first full path found to
 * exist ends the search.
 */
#include "Opciones.h"

#include <string_view>
#include <vector>

#include "../platform/Fecha.h"
#include "../platform/Sistema.h"
#include "../platform/Texto.h"

namespace velorina {

namespace {

bool TieneComodin(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

bool Continuacion(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// `*` any run of characters, `?` one (UTF-8) character, the rest literally.
bool Coincide(std::string_view patron, std::string_view nombre) {
  // A star first matches nothing; on a later mismatch it takes one more byte and matching resumes
  // after it. "a*c" against "abxc": the star starts at byte 1, 'c' fails on 'b' and 'x', then
  // matches, and the pattern is used up: true.
  std::size_t p = 0, n = 0;
  std::size_t estrella = std::string_view::npos, desde = 0;
  while (n < nombre.size()) {
    if (p < patron.size() && patron[p] == '*') {
      estrella = p++;
      desde = n;
    } else if (p < patron.size() && patron[p] == '?') {
      // The lead byte and its continuation bytes, so a two-byte "ñ" counts as one character.
      ++p;
      ++n;
      while (n < nombre.size() && Continuacion(nombre[n])) ++n;
    } else if (p < patron.size() && patron[p] == nombre[n]) {
      ++p;
      ++n;
    } else if (estrella != std::string_view::npos) {
      // The last star takes one more byte.
      p = estrella + 1;
      n = ++desde;
    } else {
      return false;
    }
  }
  while (p < patron.size() && patron[p] == '*') ++p;
  return p == patron.size();
}

bool Existe(const std::string& ruta) {
  sistema::Info info;
  return sistema::Consulta(ruta, info) == 0;
}

// `hecho` is the path of the parts before `i`, wildcards already resolved.
bool Recorre(const std::string& hecho, const std::vector<std::string>& partes, std::size_t i) {
  if (i == partes.size()) return Existe(hecho);
  // An absolute path gives an empty first part, so the next one gets the separator before it.
  const std::string antes = i == 0 ? std::string() : hecho + SEP;
  if (!TieneComodin(partes[i])) return Recorre(antes + partes[i], partes, i + 1);
  // The first part is looked up in the current folder; an empty path so far means the root.
  for (const std::string& nombre : sistema::Nombres(i == 0 ? std::string(".") : (hecho.empty() ? std::string(1, SEP) : hecho)))
    if (Coincide(partes[i], nombre) && Recorre(antes + nombre, partes, i + 1)) return true;
  return false;
}

}  // namespace

std::string ServidorPorDefecto(TipoConexion tipo) { return tipo == TipoConexion::SQL ? "(local)" : ""; }

std::string BasePorDefecto(TipoConexion tipo) {
  return tipo == TipoConexion::SQL ? "dbcon" : "dbcon" + FormatoAA(Hoy()) + ".mdb";
}

std::optional<RechazoOpcion> ChecaOpciones(std::optional<TipoConexion> tipo, const std::string& servidor,
                                           const std::string& usuario) {
  const std::string validacion = "Mensaje de validación";
  if (!tipo) return RechazoOpcion{"Debe seleccionar el tipo de conexión !", "Mensaje de Validación", CampoOpcion::Tipo};
  if (*tipo == TipoConexion::SQL) {
    if (servidor.empty()) return RechazoOpcion{"Falta el nombre del SERVIDOR", validacion, CampoOpcion::Servidor};
    if (usuario.empty()) return RechazoOpcion{"Falta el nombre del Usuario", validacion, CampoOpcion::Usuario};
  } else {
    if (servidor.empty()) return RechazoOpcion{"Falta el directorio de datos ", validacion, CampoOpcion::Servidor};
    if (!ExisteEnDisco(servidor))
      return RechazoOpcion{"Directorio de datos no existe!", "Directorio Incorrecto", CampoOpcion::Servidor};
  }
  return std::nullopt;
}

bool ExisteEnDisco(const std::string& texto) {
  if (texto.empty()) return false;
  if (!TieneComodin(texto)) return Existe(texto);
  std::vector<std::string> partes;
  std::size_t ini = 0;
  for (std::size_t p; (p = texto.find(SEP, ini)) != std::string::npos; ini = p + 1) partes.push_back(texto.substr(ini, p - ini));
  partes.push_back(texto.substr(ini));
  return Recorre(std::string(), partes, 0);
}

std::string ServidorAGrabar(TipoConexion tipo, const std::string& servidor) {
  // A data directory gets the separator appended when missing; an empty one becomes the separator
  // alone.
  if (tipo == TipoConexion::SQL || (!servidor.empty() && servidor.back() == SEP)) return servidor;
  return servidor + SEP;
}

}  // namespace velorina
