// velorina-export: the two exports for batch and scheduled runs, with the
// settings, database client and engines of the desktop program.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/Argumentos.h"
#include "export/Exportadores.h"
#include "platform/Aviso.h"
#include "platform/Fecha.h"
#include "platform/Texto.h"
#include "platform/db/Conexion.h"
#include "settings/MdMovi.h"

namespace {

using namespace velorina;

// Exit statuses.
constexpr int kBien = 0;
constexpr int kErrorEjecucion = 1;
constexpr int kUso = 2;
constexpr int kExiste = 3;

// Nobody at the keyboard: errors are printed and answered Abort; a file is
// replaced only when --reemplazar was given.
class InterlocutorConsola : public Interlocutor {
 public:
  explicit InterlocutorConsola(bool reemplazar) : reemplazar_(reemplazar) {}
  Respuesta AvisoError(int numero, const std::string& descripcion) override {
    std::cerr << "Error No." << numero << ": " << descripcion << "\n";
    huboError = true;
    return Respuesta::Abortar;
  }
  bool PreguntaSiNo(const std::string&, const std::string&) override {
    rechazado = !reemplazar_;
    return reemplazar_;
  }
  bool huboError = false;
  bool rechazado = false;

 private:
  bool reemplazar_;
};

std::string DirectorioPrograma(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  return exe.parent_path().string();
}

int Falla(const std::string& mensaje, int estado) {
  std::cerr << mensaje << "\n";
  return estado;
}

bool ExisteArchivoNormal(const std::string& ruta) {
  std::error_code ec;
  return std::filesystem::is_regular_file(ruta, ec);
}

bool Existe(const std::string& ruta) {
  std::error_code ec;
  return std::filesystem::exists(ruta, ec);
}

int Ejecuta(const cli::Argumentos& a, const char* argv0) {
  InterlocutorConsola interlocutor(a.reemplazar);

  MdMovi cfg;
  cfg.RutaApp = RutaAplicacion(DirectorioPrograma(argv0));
  const std::string ini = a.ini ? *a.ini : RutaIni(cfg);
  if (!ExisteArchivoNormal(ini)) return Falla("Haga click en OPCIONES para establecer la conexión ", kUso);
  if (!LeeConexionDe(ini, cfg, interlocutor) || !cfg.CnnCargada) return kErrorEjecucion;

  auto FecIni = LeeFechaDDMMAAAA(a.desde);
  if (!FecIni) return Falla("Fecha Inicial Incorrecta !", kUso);
  auto FecFin = LeeFechaDDMMAAAA(a.hasta);
  if (!FecFin) return Falla("Fecha Final Incorrecta !", kUso);
  if (*FecIni > *FecFin) return Falla("Intervalo de fechas incorrecto !", kUso);

  FiltroZona filtro;
  if (a.zona) {
    if (EsBlanco(*a.zona)) return Falla("Deb seleccionar un registro de la lista de zonas !", kUso);
    filtro.zona = true;
    filtro.codZona = *a.zona;
  }
  if (a.subzona) {
    if (EsBlanco(*a.subzona)) return Falla("Deb seleccionar un registro de la lista de sub-zonas !", kUso);
    filtro.subzona = true;
    filtro.codSubzona = *a.subzona;
  }

  const char* titulo =
      a.orden == cli::Orden::Comprobantes ? "Archivo de Contabilidad" : "Archivo de Créditos";
  const std::string existe = std::string(titulo) + ": el archivo '" + a.salida +
                             "' existe ! Use --reemplazar para reemplazarlo.";
  if (!a.reemplazar && Existe(a.salida)) return Falla(existe, kExiste);

  // The parameters database, opened as an export window opens it.
  Conexion CnnPar;
  Guardia g(interlocutor);
  try {
    g.Paso([&] { CnnPar.Open(ArmaConexion(cfg, EsJet(cfg) ? "dbpar.mdb" : "dbpar")); });
  } catch (const Abortado&) {
    return kErrorEjecucion;
  }

  ContextoExportacion ctx{cfg, CnnPar, filtro, interlocutor};
  bool hecho = a.orden == cli::Orden::Comprobantes
                   ? GeneraContable(ctx, static_cast<std::int16_t>(a.tipo), a.salida, *FecIni, *FecFin)
                   : GeneraCreditos(ctx, a.salida, *FecIni, *FecFin);
  CnnPar.Close();
  if (interlocutor.huboError) return kErrorEjecucion;
  if (!hecho) return interlocutor.rechazado ? Falla(existe, kExiste) : kErrorEjecucion;
  std::cout << a.salida << "\n" << ctx.lineas << (ctx.lineas == 1 ? " línea escrita" : " líneas escritas") << "\n";
  return kBien;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  cli::Lectura lectura = cli::LeeArgumentos(args);
  if (lectura.argumentos.ayuda) {
    std::cout << cli::Uso();
    return kBien;
  }
  if (!lectura.Valida()) {
    std::cerr << "velorina-export: " << lectura.error << "\n\n" << cli::Uso();
    return kUso;
  }
  try {
    return Ejecuta(lectura.argumentos, argc > 0 ? argv[0] : "");
  } catch (const std::exception& e) {
    std::cerr << "velorina-export: " << e.what() << "\n";
    return kErrorEjecucion;
  }
}
