// A power cut must never leave a replaced file empty or short: an export
// file and movi.ini reach the disk before the rename puts them in place,
// and the folder that took them after it. The calls of velorina-export, as
// strace sees them on the thread that replaces the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "Comun.h"

namespace velorina::fallos {
namespace {

namespace fs = std::filesystem;

std::string Comillas(const std::string& s) {
  std::string r = "'";
  // Each quote becomes '\'' for the shell, so a'b becomes 'a'\''b'.
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

// The file calls of the thread that renamed something onto `destino`, one a
// line; empty when none did.
std::vector<std::string> Traza(const std::string& dir, const std::vector<std::string>& orden,
                               const std::string& destino) {
  // With -ff, strace writes one file per thread, named with this prefix plus "." and the thread's
  // id.
  const std::string prefijo = dir + "/traza";
  // LeakSanitizer cannot run under ptrace; the leak checks of these commands
  // are the other tests' job.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string cmd = "ASAN_OPTIONS=" + Comillas(std::string(asan ? asan : "") + ":detect_leaks=0") +
                    " strace -ff -qq -e signal=none -e trace=openat,fdatasync,fsync,rename,renameat,renameat2 -o " +
                    Comillas(prefijo);
  for (const auto& a : orden) cmd += " " + Comillas(a);
  // Standard error goes to a file that is printed when the command fails.
  cmd += " </dev/null >/dev/null 2>" + Comillas(dir + "/err");
  EXPECT_EQ(std::system(cmd.c_str()), 0) << Lee(dir + "/err");
  std::vector<std::string> hallada;
  for (const auto& e : fs::directory_iterator(dir)) {
    // Only trace files are read, and each is removed after reading so a later trace in the same
    // folder starts clean.
    if (e.path().filename().string().rfind("traza.", 0) != 0) continue;
    const std::vector<std::string> lineas = [&] {
      std::vector<std::string> r;
      const std::string texto = Lee(e.path().string());
      std::size_t p = 0;
      // Each line is taken up to its newline; strace ends every line with one.
      for (std::size_t fin; (fin = texto.find('\n', p)) != std::string::npos; p = fin + 1)
        r.push_back(texto.substr(p, fin - p));
      return r;
    }();
    for (const auto& l : lineas)
      if (l.rfind("rename", 0) == 0 && l.find("\"" + destino + "\"") != std::string::npos) hallada = lineas;
    fs::remove(e.path());
  }
  return hallada;
}

// Data synced before the rename, the folder after: the order of the calls.
void OrdenSeguro(const std::vector<std::string>& t, const std::string& destino) {
  ASSERT_FALSE(t.empty()) << "no thread renamed onto " << destino;
  const fs::path d(destino);
  const std::string carpeta = d.parent_path().string() + "/";
  // This matches the creation of a hidden temporary beside the target, with special regex
  // characters in the paths escaped, and captures the descriptor it returns. For example,
  // /d/salida.txt expects /d/.salida.txt.Ab12cD.parcial.
  const std::regex temporal("^openat\\(AT_FDCWD, \"" + std::regex_replace(carpeta, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                            "\\." + std::regex_replace(d.filename().string(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                            "\\.[A-Za-z0-9]{6}\\.parcial\", [^)]*O_CREAT[^)]*\\) = ([0-9]+)");
  // t.size() marks a step not seen, and each EXPECT_LT below then fails.
  std::size_t abre = t.size(), sincroniza = t.size(), renombra = t.size(), carpetaAbierta = t.size(),
              carpetaSincronizada = t.size();
  std::string fd, fdCarpeta;
  for (std::size_t i = 0; i < t.size(); ++i) {
    std::smatch m;
    if (std::regex_search(t[i], m, temporal)) {
      abre = i;
      fd = m[1];
      // A later temporary restarts the chain, so only the last temporary's sequence counts.
      sincroniza = renombra = carpetaAbierta = carpetaSincronizada = t.size();
    } else if (abre < i && sincroniza == t.size() && t[i].rfind("fdatasync(" + fd + ")", 0) == 0) {
      sincroniza = i;
    } else if (abre < i && renombra == t.size() && t[i].rfind("rename", 0) == 0 &&
               t[i].find("\"" + destino + "\"") != std::string::npos) {
      renombra = i;
    } else if (renombra < i && carpetaAbierta == t.size() && t[i].find("\"" + carpeta + "\"") != std::string::npos &&
               t[i].find("O_DIRECTORY") != std::string::npos) {
      carpetaAbierta = i;
      // The descriptor is the last token, as in "... = 5".
      fdCarpeta = t[i].substr(t[i].rfind(' ') + 1);
    } else if (carpetaAbierta < i && carpetaSincronizada == t.size() && t[i].rfind("fsync(" + fdCarpeta + ")", 0) == 0) {
      carpetaSincronizada = i;
    }
  }
  std::string todo;
  for (const auto& l : t) todo += l + "\n";
  EXPECT_LT(abre, t.size()) << todo;
  // If fdatasync is missing, sincroniza stays at t.size() and cannot be below renombra.
  EXPECT_LT(sincroniza, renombra) << "fdatasync of the temporary file before the rename\n" << todo;
  EXPECT_LT(renombra, carpetaAbierta) << todo;
  EXPECT_LT(carpetaSincronizada, t.size()) << "fsync of the folder after the rename\n" << todo;
}

class Disco : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture skips when strace cannot trace a child here.
    if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "strace no puede seguir procesos aquí";
    cfg_ = prueba::CreaDatosSqlite(Movimientos(5), datos_.ruta());
    ini_ = dir_.ruta() + "/movi.ini";
    // movi.ini is written in Jet form with CR LF lines, pointing at the SQLite data folder.
    Escribe(ini_, "{TYPE}=JET\r\n{SERVER}=" + cfg_.CnnServidor + "\r\n{DBNAME}=\r\n{USERNAME}=\r\n{PASSWORD}=\r\n");
  }

  prueba::DirTemporal datos_{"disco-datos"};
  prueba::DirTemporal dir_{"disco"};
  prueba::DirTemporal trazas_{"disco-trazas"};
  MdMovi cfg_;
  std::string ini_;
};

TEST_F(Disco, ExportacionSincronizadaAntesYDespuesDelReemplazo) {
  const std::string salida = dir_.ruta() + "/salida.txt";
  // An existing file makes --reemplazar replace it rather than create it.
  Escribe(salida, "el archivo anterior\r\n");
  const auto t = Traza(trazas_.ruta(),
                       {VELORINA_EXPORT_BIN, "comprobantes", "--ini", ini_, "--desde", "16-03-2026", "--hasta",
                        "16-03-2026", "--salida", salida, "--reemplazar"},
                       salida);
  OrdenSeguro(t, salida);
  // Five receipts give 7 lines, the same lineas + 2 that ArchivosTest's Prepara expects.
  EXPECT_EQ(Lineas(Lee(salida)).size(), 7u);
}

TEST_F(Disco, AjustesSincronizadosAntesYDespuesDelReemplazo) {
  const auto t = Traza(trazas_.ruta(), {VELORINA_EXPORT_BIN, "conexion", "--ini", ini_, "--tipo", "jet",
                                        "--ubicacion", datos_.ruta()},
                       ini_);
  OrdenSeguro(t, ini_);
  const std::string nuevo = Lee(ini_);
  // The new SERVER gains a trailing slash. DBNAME starts with dbcon and ends with .mdb, and the
  // part between is not checked.
  EXPECT_TRUE(nuevo.starts_with("{TYPE}=JET\r\n{SERVER}=" + datos_.ruta() + "/\r\n{DBNAME}=dbcon")) << nuevo;
  EXPECT_TRUE(nuevo.ends_with(".mdb\r\n{USERNAME}=\r\n{PASSWORD}=\r\n")) << nuevo;
  // The rewritten movi.ini has owner read and write only; group and others get nothing.
  EXPECT_EQ(fs::status(ini_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace velorina::fallos
