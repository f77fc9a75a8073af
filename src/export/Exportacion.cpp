/*
 * Runs one export from a request copied whole at construction. Abre starts logging on to the run's
 * first database on another thread while it opens the parameters database, or takes the window's
 * lent one. Abre must come before Ejecuta. Ejecuta waits for that login, builds the engine's
 * context, calls the accounting or the credits engine, and notes a written file in the history.
 * The free functions give the texts the windows show: the zone filter, the data source, and an
 * earlier overlapping export.
 */
#include "Exportacion.h"

#include <system_error>

#include "../platform/Errores.h"
#include "../platform/Sha256.h"
#include "../platform/Texto.h"
#include "Exportadores.h"
#include "Historial.h"

namespace velorina {

namespace {

// True when a code of the list's column, trimmed, is `codigo` trimmed: the
// comparison the zone filter makes.
bool EnLista(Guardia& g, Conexion& CnnPar, const char* sql, const std::string& codigo) {
  bool esta = false;
  g.Paso([&] {
    Recordset rs;
    rs.Open(sql, CnnPar);
    // Stops at the first match. An empty list skips the loop and leaves `esta` false. Null codes
    // never match.
    for (bool hay = rs.RecordCount() > 0; hay && !rs.Eof() && !esta; rs.MoveNext())
      esta = !rs.Campo(0).EsNulo() && Trim(ComoTexto(rs.Campo(0))) == Trim(codigo);
  });
  return esta;
}

historial::Exportacion Clase(const std::optional<std::int16_t>& tipo) {
  // Having a voucher kind marks the accounting file; having none marks the credits file.
  return tipo ? historial::Exportacion::Comprobantes : historial::Exportacion::Creditos;
}

// The zone filter as the user chose it: "zona 01", "subzona 0101", both, or "".
std::string TextoZona(const FiltroZona& f) {
  std::string t;
  if (f.zona) t = "zona " + std::string(Trim(f.codZona));
  // For example, zona "01 " with sub-zona "0101" gives "zona 01, subzona 0101", and the sub-zona
  // alone gives "subzona 0101".
  if (f.subzona) t += (t.empty() ? "" : ", ") + std::string("subzona ") + std::string(Trim(f.codSubzona));
  return t;
}

}  // namespace

std::vector<std::string> LineasAdicionales(const Resultado& r) {
  std::vector<std::string> lineas;
  if (r.revision) {
    std::string linea = r.revision->LineaResumen();
    if (!linea.empty()) lineas.push_back(std::move(linea));
  }
  if (!r.historial.empty()) lineas.push_back(r.historial);
  return lineas;
}

// For example, server "srv" and base "mov" give "srv.mov".
std::string OrigenDatos(const MdMovi& cfg) { return cfg.CnnServidor + "." + cfg.CnnBase; }

std::string YaExportado(const std::optional<std::int16_t>& tipo, const Fecha& desde, const Fecha& hasta) {
  // The credits file has no voucher kind and is looked up as -1.
  const auto h = historial::UltimaQueSolapa(Clase(tipo), tipo.value_or(-1), desde, hasta);
  return h ? historial::TextoYaExportado(*h) : std::string();
}

std::optional<RechazoExportacion> ChecaExportacion(const std::optional<Fecha>& desde,
                                                   const std::optional<Fecha>& hasta, const FiltroZona& filtro) {
  // A date rejection is returned first; the zone boxes are checked only when both days pass.
  if (auto r = ChecaFechas(desde, hasta)) return r;
  return ChecaZonas(filtro);
}

Exportacion::Exportacion(const MdMovi& cfg, Pedido pedido) : cfg_(cfg), pedido_(std::move(pedido)) {}

Exportacion::~Exportacion() { EsperaAdelantada(); }

void Exportacion::EsperaAdelantada() {
  if (abriendo_.valid()) abriendo_.wait();
}

void Exportacion::Adelanta() {
  // Access settings get no early login.
  if (EsJet(cfg_)) return;
  // The database each engine opens first: the accounting one, or the
  // movements one for the credits.
  previa_.cadena = ArmaConexion(cfg_, motor::NombreBase(cfg_, pedido_.Contable() ? "dbcon" : "dbmov", pedido_.desde));
  try {
    // Any failure to log on is swallowed here, so the engine meets a closed connection and opens
    // it itself.
    abriendo_ = std::async(std::launch::async, [this] {
      try {
        previa_.cnn.Open(previa_.cadena);
      } catch (...) {
      }
    });
  } catch (const std::system_error&) {
    // No thread to spare: the run opens it.
  }
}

void Exportacion::Abre(Guardia& g, Conexion* prestada) {
  // Started before the parameters database opens, so the two logins overlap.
  Adelanta();
  if (prestada) {
    CnnPar_ = prestada;
    return;
  }
  g.Paso([&] { propia_.Open(CadenaParametros(cfg_)); });
}

std::optional<std::string> Exportacion::CodigoDesconocido(Guardia& g) {
  const FiltroZona& f = pedido_.filtro;
  if (f.zona && !EnLista(g, *CnnPar_, "SELECT ZON_COD FROM ZONAS", f.codZona))
    return "la zona '" + f.codZona + "' no está en ZONAS";
  if (f.subzona && !EnLista(g, *CnnPar_, "SELECT SBZ_COD FROM SUBZONAS", f.codSubzona))
    return "la sub-zona '" + f.codSubzona + "' no está en SUBZONAS";
  return std::nullopt;
}

const Resultado& Exportacion::Ejecuta(Enganches& enganches) {
  // Must finish before the context hands `previa_` to the engine, so that no two threads touch it.
  EsperaAdelantada();
  ContextoExportacion ctx{cfg_, *CnnPar_, pedido_.filtro, enganches.interlocutor};
  ctx.previa = &previa_;
  ctx.avance = enganches.avance;
  ctx.cancelar = enganches.cancelar;
  ctx.descriptor = pedido_.descriptor;
  resultado_ = Resultado{};
  // Its destructor runs even when the engine throws. The counts and the summary are kept and the
  // run's own connection is closed, however the run ended.
  struct Guarda {
    Exportacion& e;
    ContextoExportacion& ctx;
    ~Guarda() {
      e.resultado_.lineas = ctx.lineas;
      e.resultado_.resumen = ctx.resumen;
      e.propia_.Close();
    }
  } guarda{*this, ctx};
  std::shared_ptr<Revision> revision;
  if (pedido_.Contable()) {
    revision = std::make_shared<Revision>();
    // A raw pointer, valid for as long as `revision` lives in this function.
    ctx.revision = revision.get();
  }
  resultado_.escrito = pedido_.Contable()
                           ? GeneraContable(ctx, *pedido_.tipo, pedido_.ruta, pedido_.desde, pedido_.hasta)
                           : GeneraCreditos(ctx, pedido_.ruta, pedido_.desde, pedido_.hasta);
  if (resultado_.escrito) {
    if (revision) {
      // Settled before the result holds it as const.
      revision->Termina();
      resultado_.revision = std::move(revision);
    }
    // Copied now as well, because Anota reads it before Guarda runs.
    resultado_.resumen = ctx.resumen;
    Anota();
  }
  return resultado_;
}

void Exportacion::Anota() {
  // Standard output is no file to find again.
  if (pedido_.descriptor >= 0) return;
  historial::Entrada e;
  e.cuando = historial::Ahora();
  e.exportacion = Clase(pedido_.tipo);
  e.tipo = pedido_.tipo.value_or(-1);
  e.desde = pedido_.desde;
  e.hasta = pedido_.hasta;
  e.zona = TextoZona(pedido_.filtro);
  e.origen = OrigenDatos(cfg_);
  e.ruta = pedido_.ruta;
  const Resumen& r = resultado_.resumen;
  e.registros = r.registros;
  e.debitos = r.debitos;
  e.creditos = r.creditos;
  try {
    // A hash that cannot be computed leaves `sha256` at its default.
    e.sha256 = Sha256::DeArchivo(pedido_.ruta);
  } catch (const ErrorEjecucion&) {
    // Noted without it: the line still says what was exported, and when.
  }
  resultado_.historial = historial::Anota(e);
}

}  // namespace velorina
