/*
 * Writes and reads the export history as tab-separated lines. Linea and LeeLinea convert between
 * an Entrada and one line: Escapa and Desescapa protect the text fields, and the Es and Lee checks
 * reject any malformed field. Anota appends one line, creating missing folders and ending a torn
 * last line first. Lee loads the whole file and keeps only the lines that parse. UltimaQueSolapa,
 * TextoYaExportado and Listado are built on Lee to find overlapping exports and to show entries to
 * the user.
 */
#include "Historial.h"

#include <fcntl.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "../platform/Archivo.h"
#include "../platform/Errores.h"
#include "../platform/Sistema.h"
#include "../platform/Texto.h"
#include "Textos.h"

namespace velorina::historial {

namespace {

// LeeLinea rejects a line that splits into any other number of fields.
constexpr int kCampos = 13;
// Names indexed by tipo 0..4; Clase checks the range before indexing, and kind 4 is the one
// UltimaQueSolapa matches against every other kind.
constexpr const char* kTipos[] = {"Recibos de caja", "Consignaciones", "Egresos", "Transferencias", "Todos"};

// Appends t to d with the four special characters turned into two-character sequences. Every other
// byte, non-ASCII included, passes unchanged, so Desescapa can reverse it exactly.
void Escapa(std::string_view t, std::string& d) {
  for (char c : t) {
    switch (c) {
      case '\\': d += "\\\\"; break;
      case '\t': d += "\\t"; break;
      case '\n': d += "\\n"; break;
      case '\r': d += "\\r"; break;
      default: d += c;
    }
  }
}

// Replaces d with the unescaped t. Returns false for a trailing lone backslash or any sequence
// other than the four Escapa writes (for example "\x"), so an edited line is dropped rather than
// misread.
bool Desescapa(std::string_view t, std::string& d) {
  d.clear();
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '\\') {
      d += t[i];
      continue;
    }
    // A backslash as the last character has nothing to escape.
    if (++i == t.size()) return false;
    switch (t[i]) {
      case '\\': d += '\\'; break;
      case 't': d += '\t'; break;
      case 'n': d += '\n'; break;
      case 'r': d += '\r'; break;
      default: return false;
    }
  }
  return true;
}

std::string Iso(const Fecha& f) {
  char b[32];
  // A year above 9999 makes the text longer than ten characters, which LeeIso rejects on reading.
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", f.anio, f.mes, f.dia);
  return b;
}

std::string DiaMesAnio(const Fecha& f) {
  char b[32];
  std::snprintf(b, sizeof b, "%02d/%02d/%04d", f.dia, f.mes, f.anio);
  return b;
}

// "AAAA-MM-DD" exactly, a real day.
std::optional<Fecha> LeeIso(std::string_view t) {
  // Only the exact ten-character form is accepted, whatever other forms LeeFechaISO might parse.
  if (t.size() != 10) return std::nullopt;
  return LeeFechaISO(t);
}

// True only for a non-empty run of ASCII digits, with no sign or blanks allowed.
bool Digitos(std::string_view t) {
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return !t.empty();
}

// "AAAA-MM-DD HH:MM:SS".
bool EsCuando(std::string_view t) {
  // Checks the separators at fixed offsets, the date part as a real day, and two digits each for
  // the hour, the minute and the second.
  if (t.size() != 19 || t[10] != ' ' || t[13] != ':' || t[16] != ':') return false;
  if (!LeeIso(t.substr(0, 10))) return false;
  return Digitos(t.substr(11, 2)) && Digitos(t.substr(14, 2)) && Digitos(t.substr(17, 2));
}

// "02/04/2026 10:14" from "2026-04-02 10:14:05".
std::string CuandoLegible(std::string_view c) {
  // Shorter text is returned as it is rather than sliced. The seconds are dropped by keeping only
  // characters 11 to 15, the HH:MM part.
  if (c.size() < 16) return std::string(c);
  return std::string(c.substr(8, 2)) + "/" + std::string(c.substr(5, 2)) + "/" + std::string(c.substr(0, 4)) + " " +
         std::string(c.substr(11, 5));
}

bool EsHex(std::string_view t) {
  // Empty is accepted because sha256 may be absent; otherwise only 64 lowercase hex digits pass,
  // and uppercase is rejected.
  if (t.empty()) return true;
  if (t.size() != 64) return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string NombreArchivo(std::string_view ruta) {
  // Keeps the part after the last separator; a path with no separator is returned whole.
  const std::size_t p = ruta.find_last_of(SEPARADORES);
  return std::string(p == std::string_view::npos ? ruta : ruta.substr(p + 1));
}

std::string Clase(const Entrada& e) {
  if (e.exportacion == Exportacion::Creditos) return "créditos";
  // Any tipo outside 0..4 shows as "?" instead of indexing past the end of kTipos.
  const bool conocido = e.tipo >= 0 && e.tipo <= 4;
  return std::string("comprobantes (") + (conocido ? kTipos[e.tipo] : "?") + ")";
}

// The folders down to the history's, made owner-only where missing.
void CreaCarpetas(const std::string& ruta) {
  // Stops at each separator after the first character, so a leading root separator gives no empty
  // prefix. The prefix before each separator is a folder to ensure. The last component, the file
  // itself, is never created here.
  for (std::size_t p = ruta.find_first_of(SEPARADORES, 1); p != std::string::npos;
       p = ruta.find_first_of(SEPARADORES, p + 1)) {
    const std::string carpeta = ruta.substr(0, p);
    if (carpeta.empty() || carpeta.back() == ':') continue;  // "C:" is no folder to make
    sistema::Info info;
    // An existing folder is left as it is, permissions included.
    if (sistema::Consulta(carpeta, info) == 0 && info.carpeta) continue;
    // EEXIST counts as success, which covers a folder made between the check and the call.
    if (sistema::CreaCarpeta(carpeta, 0700) != 0 && errno != EEXIST) throw ErrorDeArchivo(errno, carpeta);
  }
}

}  // namespace

std::string Ruta() {
  std::string base = sistema::CarpetaDatos();
  // When no data folder is known the path is empty; Anota reports that, and Lee treats it as no
  // history.
  if (base.empty()) return {};
  // A separator is added only when base does not already end in one.
  if (base.find_last_of(SEPARADORES) != base.size() - 1) base += SEP;
  return base + "velorina" + SEP + "historial.txt";
}

std::string Ahora() {
  const std::tm t = sistema::HoraLocal(std::time(nullptr));
  char b[64];
  // std::tm counts years from 1900 and months from 0, hence the +1900 and the +1.
  std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec);
  return b;
}

std::string Linea(const Entrada& e) {
  // The field order must match LeeLinea's c[0]..c[12]. For creditos the tipo field stays empty,
  // which LeeLinea requires.
  std::string l = "v1\t";
  Escapa(e.cuando, l);
  l += e.exportacion == Exportacion::Creditos ? "\tcreditos\t" : "\tcomprobantes\t";
  if (e.exportacion == Exportacion::Comprobantes) l += std::to_string(e.tipo);
  l += "\t" + Iso(e.desde) + "\t" + Iso(e.hasta) + "\t";
  Escapa(e.zona, l);
  l += '\t';
  Escapa(e.origen, l);
  l += '\t';
  Escapa(e.ruta, l);
  l += "\t" + std::to_string(e.registros) + "\t" + TextoPlano(e.debitos) + "\t" + TextoPlano(e.creditos) + "\t";
  Escapa(e.sha256, l);
  return l;
}

std::optional<Entrada> LeeLinea(std::string_view linea) {
  // A line ending in CRLF still reads, because one trailing '\r' is dropped before splitting.
  if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
  std::vector<std::string_view> c;
  // Splits on every tab and keeps empty fields, so n tabs give n+1 fields and a valid line has
  // exactly 12 tabs.
  for (std::size_t p = 0;;) {
    const std::size_t t = linea.find('\t', p);
    c.push_back(linea.substr(p, t == std::string_view::npos ? std::string_view::npos : t - p));
    if (t == std::string_view::npos) break;
    p = t + 1;
  }
  if (c.size() != kCampos || c[0] != "v1") return std::nullopt;
  Entrada e;
  if (!Desescapa(c[1], e.cuando) || !EsCuando(e.cuando)) return std::nullopt;
  if (c[2] == "comprobantes") {
    // tipo must be a single digit from 0 to 4, so "10" or an empty field fails.
    if (c[3].size() != 1 || c[3][0] < '0' || c[3][0] > '4') return std::nullopt;
    e.exportacion = Exportacion::Comprobantes;
    e.tipo = c[3][0] - '0';
  } else if (c[2] == "creditos" && c[3].empty()) {
    e.exportacion = Exportacion::Creditos;
    e.tipo = -1;
  } else {
    return std::nullopt;
  }
  auto desde = LeeIso(c[4]), hasta = LeeIso(c[5]);
  if (!desde || !hasta) return std::nullopt;
  e.desde = *desde;
  e.hasta = *hasta;
  if (!Desescapa(c[6], e.zona) || !Desescapa(c[7], e.origen) || !Desescapa(c[8], e.ruta)) return std::nullopt;
  // Digitos rules out a leading "-" that from_chars would accept for a long.
  if (!Digitos(c[9])) return std::nullopt;
  auto [fin, ec] = std::from_chars(c[9].data(), c[9].data() + c[9].size(), e.registros);
  // An overflow of long gives result_out_of_range, and a partial parse leaves fin short of the
  // end; either one rejects the line.
  if (ec != std::errc() || fin != c[9].data() + c[9].size()) return std::nullopt;
  // A LeeMoneda failure, whether nullopt or ErrorEjecucion, drops only this line and never the
  // whole read.
  try {
    auto deb = LeeMoneda(c[10]), cre = LeeMoneda(c[11]);
    if (!deb || !cre) return std::nullopt;
    e.debitos = *deb;
    e.creditos = *cre;
  } catch (const ErrorEjecucion&) {
    return std::nullopt;
  }
  if (!EsHex(c[12])) return std::nullopt;
  e.sha256 = std::string(c[12]);
  return e;
}

std::string Anota(const Entrada& e, const std::string& ruta) {
  // Every failure returns this prefix plus a reason, so the caller gets a line for the summary
  // instead of an exception.
  static const std::string kNoSePudo = "No se pudo anotar la exportación en el historial: ";
  try {
    if (ruta.empty()) return kNoSePudo + "no se conoce la carpeta de datos del usuario";
    CreaCarpetas(ruta);
    // O_APPEND makes the write land at the end of the file; the 0600 mode applies only when the
    // file is created.
    Descriptor fd = AbreArchivo(ruta, O_RDWR | O_CREAT | O_APPEND, 0600);
    std::string linea = Linea(e) + "\n";
    sistema::Info info;
    if (sistema::ConsultaFd(fd.fd(), info) != 0) throw ErrorDeArchivo(errno, ruta);
    // If the last byte is not '\n', an earlier append was cut short. A leading newline keeps that
    // torn line separate, so LeeLinea drops only the torn line and not the new one.
    if (info.tamano > 0) {
      char ultimo = '\n';
      if (sistema::LeeEn(fd.fd(), &ultimo, 1, info.tamano - 1) != 1) throw ErrorDeArchivo(errno, ruta);
      if (ultimo != '\n') linea.insert(linea.begin(), '\n');
    }
    std::size_t hecho = 0;
    EscribeTodo(fd.fd(), linea, hecho, ruta);
    fd.Cierra(ruta);
    return {};
  } catch (const ErrorEjecucion& x) {
    return kNoSePudo + x.descripcion();
  } catch (const std::exception& x) {
    return kNoSePudo + x.what();
  }
}

std::vector<Entrada> Lee(const std::string& ruta) {
  std::vector<Entrada> r;
  if (ruta.empty()) return r;
  const int n = sistema::Abre(ruta, O_RDONLY);
  if (n < 0) {
    // A missing file is an empty history; any other open failure throws with the path.
    if (errno == ENOENT) return r;
    throw ErrorDeArchivo(errno, ruta);
  }
  Descriptor fd(n);
  std::string texto;
  char buf[64 * 1024];
  while (std::size_t k = LeeAlgo(fd.fd(), buf, sizeof buf, ruta)) texto.append(buf, k);
  std::string_view t = texto;
  // Each piece up to '\n' is parsed, and a last piece without '\n' is parsed too. An empty
  // remainder after the final '\n' ends the loop, and lines that do not parse are skipped.
  while (!t.empty()) {
    const std::size_t fin = t.find('\n');
    if (auto e = LeeLinea(t.substr(0, fin))) r.push_back(std::move(*e));
    if (fin == std::string_view::npos) break;
    t.remove_prefix(fin + 1);
  }
  return r;
}

std::optional<Entrada> UltimaQueSolapa(Exportacion exp, int tipo, Fecha desde, Fecha hasta, const std::string& ruta) {
  std::vector<Entrada> todas;
  try {
    // Any read failure gives nullopt, so the history never blocks an export.
    todas = Lee(ruta);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // Searched from the end, because Anota appends, so the first match is the latest entry.
  for (auto it = todas.rbegin(); it != todas.rend(); ++it) {
    if (it->exportacion != exp) continue;
    // Kinds match when they are equal or when either one is 4. For example, tipo 2 against a
    // stored 4 matches, while 2 against 3 is skipped.
    if (exp == Exportacion::Comprobantes && it->tipo != tipo && it->tipo != 4 && tipo != 4) continue;
    // Closed ranges overlap when each starts no later than the other ends, so two ranges that
    // share a single day count.
    if (it->desde <= hasta && desde <= it->hasta) return std::move(*it);
  }
  return std::nullopt;
}

std::string TextoYaExportado(const Entrada& e) {
  // Only the file name is shown, not the full path.
  return "Ya exportado: " + DiaMesAnio(e.desde) + "–" + DiaMesAnio(e.hasta) + " el " + CuandoLegible(e.cuando) +
         " — " + NombreArchivo(e.ruta);
}

std::string Listado(const std::string& ruta) {
  if (ruta.empty()) return "No hay historial: no se conoce la carpeta de datos del usuario.\n";
  const std::vector<Entrada> todas = Lee(ruta);
  // The path is included so the user sees which file was read.
  if (todas.empty()) return "No hay exportaciones en el historial (" + ruta + ").\n";
  std::string s;
  for (const Entrada& e : todas) {
    s += CuandoLegible(e.cuando) + "  " + Clase(e) + "  " + DiaMesAnio(e.desde) + "–" + DiaMesAnio(e.hasta);
    if (!e.zona.empty()) s += "  " + e.zona;
    // A negative count is clamped to 0 before the unsigned cast, and exactly 1 takes the singular.
    s += "  " + Miles(static_cast<std::uint64_t>(e.registros < 0 ? 0 : e.registros)) +
         (e.registros == 1 ? " registro" : " registros");
    if (e.exportacion == Exportacion::Comprobantes)
      s += ", débitos " + ImporteResumen(e.debitos) + ", créditos " + ImporteResumen(e.creditos);
    else
      s += ", total neto " + ImporteResumen(e.debitos);
    if (!e.origen.empty()) s += "  origen " + e.origen;
    s += "  — " + e.ruta;
    if (!e.sha256.empty()) s += "  SHA-256 " + e.sha256;
    s += '\n';
  }
  return s;
}

}  // namespace velorina::historial
