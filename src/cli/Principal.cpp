// velorina-export: the two exports for batch and scheduled runs, with the
// settings, database client and engines of the desktop program.
#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/Argumentos.h"
#include "cli/Avance.h"
#include "export/Bases.h"
#include "export/Exportacion.h"
#include "export/Historial.h"
#include "export/Salida.h"
#include "platform/Aviso.h"
#include "platform/Errores.h"
#include "platform/Fecha.h"
#include "platform/Sistema.h"
#include "platform/Texto.h"
#include "platform/db/Conexion.h"
#include "settings/MdMovi.h"
#include "settings/Opciones.h"
#include "Version.h"

namespace {

using namespace velorina;

// Exit statuses.
constexpr int kBien = 0;
constexpr int kErrorEjecucion = 1;
constexpr int kUso = 2;
constexpr int kExiste = 3;
constexpr int kSinCopia = 4;

// Ctrl+C, SIGTERM and SIGHUP (on Windows Ctrl+C and the console closing)
// cancel the run: it stops before its next record and leaves the old file as
// it was; the program then ends as the interruption would have ended it.
std::atomic<bool> gCancelar{false};
volatile std::sig_atomic_t gSenal = 0;

extern "C" void AlInterrumpir(int senal) {
  gSenal = senal;
  gCancelar.store(true);
}

static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Nobody at the keyboard: errors are printed and answered Abort; a file is
// replaced only when --reemplazar was given, and never written in place
// without a copy of the old one (nobody could agree to losing it).
class InterlocutorConsola : public Interlocutor {
 public:
  explicit InterlocutorConsola(bool reemplazar) : reemplazar_(reemplazar) {}
  Respuesta AvisoError(int numero, const std::string& descripcion) override {
    if (avance) avance->Borra();
    std::cerr << "Error No." << numero << ": " << descripcion << "\n";
    return Respuesta::Abortar;
  }
  bool PreguntaSiNo(const std::string&, const std::string&) override { return reemplazar_; }
  bool PreguntaEnSitio(const std::string&, const std::string&) override { return false; }
  cli::Avance* avance = nullptr;  // the progress line, cleared before a message

 private:
  bool reemplazar_;
};

int Falla(const std::string& mensaje, int estado) {
  std::cerr << mensaje << "\n";
  return estado;
}

// An error that ended the run before the engine ran: after its message, the
// closing line the engine's own abandoned runs end with.
int Anulada() {
  Resumen r;
  r.desenlace = Desenlace::Anulado;
  return Falla(TextoDesenlace(r, false), kErrorEjecucion);
}

// A date the window's field would refuse: its message, then what was given
// and the form expected.
std::string FechaIncorrecta(const std::string& mensaje, const char* opcion, const std::string& valor) {
  return mensaje + " " + opcion + " '" + valor + "': se espera un día que exista, en la forma DD-MM-AAAA";
}

bool ExisteArchivoNormal(const std::string& ruta) {
  sistema::Info info;
  return sistema::Consulta(ruta, info) == 0 && info.normal;
}

// What to do without a settings file: where it was looked for and the two
// ways to write one.
std::string SinConexion(const std::string& ini, bool dado) {
  const std::string mas = dado ? " --ini " + ini : "";
  return "No se encontró el archivo de conexión " + ini +
         "\n"
         "Créelo con la orden conexion (la contraseña se lee de la entrada estándar):\n"
         "  velorina-export conexion --tipo jet --ubicacion DIR" + mas + "\n" +
         "  velorina-export conexion --tipo sql --servidor NOMBRE --usuario NOMBRE" + mas + "\n" +
         "o con \"Opciones de Conexión\" en el programa de escritorio.";
}

// The review's CSV at `ruta`, or on standard output for "-". A CSV that
// cannot be written is said so after the file that was.
int GuardaRevision(const Revision& revision, const std::string& ruta) {
  if (ruta == "-") {
    // A line at a time: the review may hold many.
    std::string bytes;
    for (std::size_t i = 0; i <= revision.Filas(); ++i) {
      bytes.clear();
      AgregaCp1252(i == 0 ? Revision::CabeceraCsv() : revision.LineaCsv(i - 1), bytes);
      std::cout << bytes << "\r\n";
    }
    std::cout << std::flush;
    return kBien;
  }
  try {
    // Nobody could agree to losing the old file: never in place.
    if (!revision.GuardaCsv(ruta)) {
      std::cerr << "velorina-export: el archivo se escribió; la revisión '" << ruta
                << "' solo puede escribirse en su lugar, sin copia de seguridad: no se escribió.\n";
      return kSinCopia;
    }
  } catch (const ErrorEjecucion& e) {
    std::cerr << "Error No." << e.numero() << ": " << e.descripcion() << "\n"
              << "velorina-export: el archivo se escribió; la revisión '" << ruta << "' no.\n";
    return kErrorEjecucion;
  }
  return kBien;
}

int Ejecuta(const cli::Argumentos& a, const std::string& rutaApp, const std::string& ini) {
  InterlocutorConsola interlocutor(a.reemplazar);

  MdMovi cfg;
  cfg.RutaApp = rutaApp;
  if (!ExisteArchivoNormal(ini)) return Falla(SinConexion(ini, a.ini.has_value()), kUso);
  if (!LeeConexionDe(ini, cfg, interlocutor) || !cfg.CnnCargada) return Anulada();

  // The windows' checks and messages; a date not read also names its option.
  // A zone option is a ticked box, its value the chosen code.
  const auto FecIni = LeeFechaDDMMAAAA(a.desde);
  const auto FecFin = LeeFechaDDMMAAAA(a.hasta);
  FiltroZona filtro{a.zona.has_value(), a.zona.value_or(""), a.subzona.has_value(), a.subzona.value_or("")};
  if (auto r = ChecaExportacion(FecIni, FecFin, filtro)) {
    if (r->campo == CampoExportacion::Desde && !FecIni)
      return Falla(FechaIncorrecta(r->mensaje, "--desde", a.desde), kUso);
    if (r->campo == CampoExportacion::Hasta) return Falla(FechaIncorrecta(r->mensaje, "--hasta", a.hasta), kUso);
    return Falla(r->mensaje, kUso);
  }

  const bool contable = a.orden == cli::Orden::Comprobantes;
  const std::string titulo = TituloExportacion(contable);
  const bool aSalidaEstandar = a.salida == "-";
  // A device name ("con.txt" on Windows) is refused before anything is opened.
  if (!aSalidaEstandar) motor::ExigeNombreValido(a.salida);
  sistema::Info previo;
  const bool existia = !aSalidaEstandar && sistema::Consulta(a.salida, previo) == 0;
  const std::string existe = titulo + ": el archivo '" + a.salida +
                             (existia && motor::EsSoloLectura(previo) ? "' existe y es de sólo lectura !"
                                                                      : "' existe !") +
                             " Use --reemplazar para reemplazarlo.";
  if (existia && !a.reemplazar) return Falla(existe, kExiste);
  // The review's file follows the same rule, before anything is written.
  if (a.revision && *a.revision != "-" && !a.reemplazar) {
    sistema::Info otro;
    if (sistema::Consulta(*a.revision, otro) == 0)
      return Falla("Revisión: el archivo '" + *a.revision + "' existe ! Use --reemplazar para reemplazarlo.", kExiste);
  }
  sistema::AtiendeInterrupciones(AlInterrumpir);

  Pedido pedido;
  if (contable) pedido.tipo = static_cast<std::int16_t>(a.tipo);
  pedido.ruta = aSalidaEstandar ? std::string("(salida estándar)") : a.salida;
  pedido.desde = *FecIni;
  pedido.hasta = *FecFin;
  pedido.filtro = filtro;
  if (aSalidaEstandar) pedido.descriptor = 1;
  Exportacion corrida(cfg, pedido);

  // The parameters database, opened as an export window opens it; a zone
  // code the window's list would not offer is refused.
  Guardia g(interlocutor);
  std::optional<std::string> desconocida;
  try {
    corrida.Abre(g);
    desconocida = corrida.CodigoDesconocido(g);
  } catch (const Abortado&) {
    return Anulada();
  }
  if (desconocida) return Falla("velorina-export: " + *desconocida, kUso);

  // The window's years rule: said before the run, and again in the summary.
  if (const std::string aviso = motor::AniosSinLeer(cfg, *FecIni, *FecFin); !aviso.empty())
    std::cerr << "velorina-export: aviso: " << aviso << "\n";

  Enganches enganches{interlocutor};
  enganches.cancelar = &gCancelar;
  // A progress line only for a person watching: never in a pipe or a log.
  std::optional<cli::Avance> avance;
  if (sistema::EsConsola(2)) {
    // Without escape codes where the console takes none (an older Windows console).
    avance.emplace(std::cerr, [] { return std::chrono::steady_clock::now(); }, sistema::ConsolaConEscapes(2));
    interlocutor.avance = &*avance;
    enganches.avance = [&avance](long n) { avance->Lineas(n); };
  }
  const Resultado& resultado = corrida.Ejecuta(enganches);
  if (avance) avance->Borra();
  // The engine's outcome, the same the window shows, decides the last word.
  const Resumen& r = resultado.resumen;
  if (gSenal != 0 && r.desenlace != Desenlace::Escrito) {
    if (!aSalidaEstandar)
      std::cerr << "velorina-export: interrumpido; '" << a.salida
                << (r.intacto ? "' quedó como estaba\n" : "' quedó incompleto\n");
    sistema::TerminaPorInterrupcion(gSenal);
  }
  switch (r.desenlace) {
    case Desenlace::Escrito: break;
    case Desenlace::Cancelado:
      if (r.sinCopia)
        return Falla(titulo + ": el archivo '" + a.salida +
                         "' solo puede escribirse en su lugar, sin copia de seguridad: no se escribió.",
                     kSinCopia);
      return Falla(existe, kExiste);
    case Desenlace::Anulado:
    case Desenlace::NoEscrito: return Falla(TextoDesenlace(r, contable), kErrorEjecucion);
  }
  // After the summary, what the review found and a history that could not be written.
  if (a.resumen || sistema::EsConsola(2)) {
    std::cerr << TextoResumen(r, contable) << "\n";
    for (const std::string& linea : LineasAdicionales(resultado)) std::cerr << "velorina-export: " << linea << "\n";
  }
  if (a.revision && resultado.revision) {
    if (const int estado = GuardaRevision(*resultado.revision, *a.revision); estado != kBien) return estado;
  }
  // Standard output holds the file itself when it is the output.
  if (!aSalidaEstandar)
    std::cout << a.salida << "\n" << resultado.lineas << (resultado.lineas == 1 ? " línea escrita" : " líneas escritas")
              << "\n";
  return kBien;
}

// The password: the first line of standard input, asked without echo on a
// terminal. Nothing to read is an empty password.
std::string LeeClave() {
  std::string linea;
  if (sistema::EsConsola(0)) {
    {
      // Echo off before the question: nothing typed after it is shown.
      sistema::SinEco sinEco(0);
      std::cerr << "Contraseña: " << std::flush;
      std::getline(std::cin, linea);
    }
    std::cerr << "\n";
  } else {
    std::getline(std::cin, linea);
  }
  if (!linea.empty() && linea.back() == '\r') linea.pop_back();
  return linea;
}

// A value the window's field could not hold: too long, or more than one line.
std::optional<std::string> FueraDeCampo(const char* nombre, const std::string& valor, std::size_t largo) {
  if (valor.find_first_of("\r\n") != std::string::npos) return std::string(nombre) + " no puede tener saltos de línea";
  if (Largo(valor) > largo)
    return std::string(nombre) + " tiene más de " + std::to_string(largo) + " caracteres";
  return std::nullopt;
}

// `conexion`: the options window's accept, from the command line. The same
// checks and messages, the same file.
int GuardaConexion(const cli::Argumentos& a, const std::string& ini) {
  std::optional<TipoConexion> tipo;
  if (a.tipoConexion) tipo = *a.tipoConexion == "jet" ? TipoConexion::JET : TipoConexion::SQL;
  const std::string servidor = (tipo == TipoConexion::JET ? a.ubicacion : a.servidor).value_or("");
  const std::string usuario = a.usuario.value_or("");
  if (auto r = ChecaOpciones(tipo, servidor, usuario)) return Falla(r->mensaje, kUso);
  const std::string base = a.base ? *a.base : BasePorDefecto(*tipo);
  const std::string grabado = ServidorAGrabar(*tipo, servidor);
  const char* nombreServidor = *tipo == TipoConexion::JET ? "--ubicacion" : "--servidor";
  for (auto e : {FueraDeCampo(nombreServidor, servidor, kLargoServidor), FueraDeCampo("--base", base, kLargoBase),
                 FueraDeCampo("--usuario", usuario, kLargoUsuario)})
    if (e) return Falla("velorina-export: " + *e, kUso);

  const std::string clave = LeeClave();
  if (auto e = FueraDeCampo("la contraseña", clave, kLargoClave)) return Falla("velorina-export: " + *e, kUso);

  InterlocutorConsola interlocutor(false);
  MdMovi cfg;
  if (!GrabaConexionEn(ini, cfg, *tipo, grabado, base, usuario, clave, interlocutor)) return kErrorEjecucion;
  std::cout << "Conexión guardada en " << ini << "\n";
  return kBien;
}

}  // namespace

int main(int argc, char** argv) {
  sistema::PreparaConsola();
  const std::vector<std::string> args = sistema::Argumentos(argc, argv);
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "velorina-export " << kVersion << "\n";
    return kBien;
  }
  cli::Lectura lectura = cli::LeeArgumentos(args);
  if (lectura.argumentos.ayuda) {
    std::cout << cli::Uso();
    return kBien;
  }
  if (!lectura.Valida()) {
    std::cerr << cli::ErrorDeUso(lectura.error) << "\n";
    return kUso;
  }
  // An export ended by an error says so last, whatever stopped it.
  const bool exporta =
      lectura.argumentos.orden != cli::Orden::Conexion && lectura.argumentos.orden != cli::Orden::Historial;
  const auto termina = [exporta] { return exporta ? Anulada() : kErrorEjecucion; };
  try {
    const cli::Argumentos& a = lectura.argumentos;
    MdMovi junto;
    junto.RutaApp = RutaAplicacion(sistema::DirectorioPrograma(argc > 0 ? argv[0] : ""));
    UbicaIni(junto);
    const std::string ini = a.ini ? *a.ini : RutaIni(junto);
    if (a.orden == cli::Orden::Historial) {
      std::cout << historial::Listado();
      return kBien;
    }
    return a.orden == cli::Orden::Conexion ? GuardaConexion(a, ini) : Ejecuta(a, junto.RutaApp, ini);
  } catch (const ErrorEjecucion& e) {
    std::cerr << "Error No." << e.numero() << ": " << e.descripcion() << "\n";
    return termina();
  } catch (const std::bad_alloc&) {
    std::cerr << "Error No." << ErrSinMemoria << ": " << DescripcionClasica(ErrSinMemoria) << "\n";
    return termina();
  } catch (const std::exception& e) {
    // Not one of ours: said as an internal error, the library's words after it.
    std::cerr << "Error No." << ErrInterno << ": " << DescripcionClasica(ErrInterno) << " (" << e.what() << ")\n";
    return termina();
  }
}
