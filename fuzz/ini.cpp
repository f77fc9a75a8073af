// movi.ini: any bytes read without a prompt, into exactly the values that
// the file's rules give; and five values saved and read back come out the
// same, in an owner-only file.
#include <fuzzer/FuzzedDataProvider.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Propiedad.h"
#include "platform/Aviso.h"
#include "platform/Texto.h"
#include "settings/MdMovi.h"
#include "../tests/support/InterlocutorGuion.h"

using namespace velorina;

namespace {

// A folder of this process, removed at exit (the name outlives every
// static destructor).
const std::string& Carpeta() {
  static const std::string* dir = [] {
    auto* d = new std::string((std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/fuzz-ini-XXXXXX"));
    if (!::mkdtemp(d->data())) std::abort();
    std::atexit([] {
      std::error_code e;
      std::filesystem::remove_all(Carpeta(), e);
    });
    return d;
  }();
  return *dir;
}

// The file's rules, written out plainly: a line ends at CR LF, CR or LF; the
// first key that starts a line sets its value, the rest of the line, as
// Windows-1252 text.
std::string LeeArchivo(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A file read as UTF-8: valid UTF-8 with at least one byte beyond ASCII.
bool LeidoComoUtf8(std::string_view bytes) {
  bool alto = false;
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp;
    const std::size_t n = LeeCodigoUtf8(bytes, i, cp);
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
      if (n == 1) return false;
      alto = true;
    }
    i += n;
  }
  return alto;
}

MdMovi Modelo(std::string_view bytes) {
  static constexpr std::pair<std::string_view, std::string MdMovi::*> kClaves[] = {
      {"{TYPE}=", &MdMovi::CnnTipo},         {"{SERVER}=", &MdMovi::CnnServidor},
      {"{DBNAME}=", &MdMovi::CnnBase},       {"{USERNAME}=", &MdMovi::CnnUsuario},
      {"{PASSWORD}=", &MdMovi::CnnClave}};
  MdMovi m;
  const bool utf8 = LeidoComoUtf8(bytes);
  if (utf8 && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::size_t p = 0;
  while (p < bytes.size()) {
    std::size_t fin = bytes.find_first_of("\r\n", p);
    if (fin == std::string_view::npos) fin = bytes.size();
    std::string_view linea = bytes.substr(p, fin - p);
    for (const auto& [clave, valor] : kClaves)
      if (linea.starts_with(clave)) {
        m.*valor = utf8 ? std::string(linea.substr(clave.size())) : DeCp1252(linea.substr(clave.size()));
        break;
      }
    p = fin + (bytes.substr(fin, 2) == "\r\n" ? 2 : 1);
  }
  m.CnnCargada = true;
  return m;
}

bool MismosValores(const MdMovi& a, const MdMovi& b) {
  return a.CnnCargada == b.CnnCargada && a.CnnTipo == b.CnnTipo && a.CnnServidor == b.CnnServidor &&
         a.CnnBase == b.CnnBase && a.CnnUsuario == b.CnnUsuario && a.CnnClave == b.CnnClave;
}

void PruebaLectura(std::string_view bytes) {
  std::string ruta = Carpeta() + "/leido.ini";
  {
    std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  MdMovi m;
  InterlocutorGuion io;
  EXIGE(LeeConexionDe(ruta, m, io));
  EXIGE(io.avisos.empty());
  EXIGE(MismosValores(m, Modelo(bytes)));
}

// A value as the options window can hold it: one line of text.
std::string Valor1Linea(FuzzedDataProvider& in) {
  std::string s = in.ConsumeRandomLengthString(300);
  std::erase(s, '\r');
  std::erase(s, '\n');
  return DeCp1252(s);  // every character has its byte in the file's code page
}

void PruebaIdaYVuelta(FuzzedDataProvider& in) {
  bool sql = in.ConsumeBool();
  std::string servidor = Valor1Linea(in), base = Valor1Linea(in), usuario = Valor1Linea(in), clave = Valor1Linea(in);
  MdMovi m;
  m.RutaApp = Carpeta() + "/";
  InterlocutorGuion io;
  EXIGE(GrabaConexion(m, sql ? TipoConexion::SQL : TipoConexion::JET, servidor, base, usuario, clave, io));
  EXIGE(io.avisos.empty());
  struct stat st {};
  EXIGE(::stat(RutaIni(m).c_str(), &st) == 0 && (st.st_mode & 0777) == 0600);

  MdMovi leido;
  leido.RutaApp = m.RutaApp;
  EXIGE(LeeConexion(leido, io));
  EXIGE(io.avisos.empty());
  // Saved as Windows-1252, values whose bytes happen to form UTF-8 (text
  // like "Ã±") are read as UTF-8: what the file says, not what was typed.
  const std::string guardado = LeeArchivo(RutaIni(m));
  if (LeidoComoUtf8(guardado)) {
    EXIGE(MismosValores(leido, Modelo(guardado)));
    return;
  }
  EXIGE(leido.CnnCargada && leido.CnnTipo == (sql ? "SQL" : "JET") && leido.CnnServidor == servidor &&
        leido.CnnBase == base && leido.CnnUsuario == usuario && leido.CnnClave == clave);
  EXIGE(MismosValores(leido, m));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PruebaLectura(std::string_view(reinterpret_cast<const char*>(data), size));
  FuzzedDataProvider in(data, size);
  PruebaIdaYVuelta(in);
  return 0;
}
