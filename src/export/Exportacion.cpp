#include "Exportacion.h"

#include <system_error>

#include "../platform/Texto.h"
#include "Exportadores.h"

namespace velorina {

namespace {

// True when a code of the list's column, trimmed, is `codigo` trimmed: the
// comparison the zone filter makes.
bool EnLista(Guardia& g, Conexion& CnnPar, const char* sql, const std::string& codigo) {
  bool esta = false;
  g.Paso([&] {
    Recordset rs;
    rs.Open(sql, CnnPar);
    for (bool hay = rs.RecordCount() > 0; hay && !rs.Eof() && !esta; rs.MoveNext())
      esta = !rs.Campo(0).EsNulo() && Trim(ComoTexto(rs.Campo(0))) == Trim(codigo);
  });
  return esta;
}

}  // namespace

const char* TituloExportacion(bool contable) { return contable ? "Archivo de Contabilidad" : "Archivo de Créditos"; }

std::optional<RechazoExportacion> ChecaExportacion(const std::optional<Fecha>& desde,
                                                   const std::optional<Fecha>& hasta, const FiltroZona& filtro) {
  if (auto r = ChecaFechas(desde, hasta)) return r;
  return ChecaZonas(filtro);
}

Exportacion::Exportacion(const MdMovi& cfg, Pedido pedido) : cfg_(cfg), pedido_(std::move(pedido)) {}

Exportacion::~Exportacion() { EsperaAdelantada(); }

void Exportacion::EsperaAdelantada() {
  if (abriendo_.valid()) abriendo_.wait();
}

void Exportacion::Adelanta() {
  if (EsJet(cfg_)) return;
  // The database each engine opens first: the accounting one, or the
  // movements one for the credits.
  previa_.cadena = ArmaConexion(cfg_, motor::NombreBase(cfg_, pedido_.Contable() ? "dbcon" : "dbmov", pedido_.desde));
  try {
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
  EsperaAdelantada();
  ContextoExportacion ctx{cfg_, *CnnPar_, pedido_.filtro, enganches.interlocutor};
  ctx.previa = &previa_;
  ctx.avance = enganches.avance;
  ctx.cancelar = enganches.cancelar;
  ctx.descriptor = pedido_.descriptor;
  resultado_ = Resultado{};
  struct Guarda {
    Exportacion& e;
    ContextoExportacion& ctx;
    ~Guarda() {
      e.resultado_.lineas = ctx.lineas;
      e.resultado_.resumen = ctx.resumen;
      e.propia_.Close();
    }
  } guarda{*this, ctx};
  resultado_.escrito = pedido_.Contable()
                           ? GeneraContable(ctx, *pedido_.tipo, pedido_.ruta, pedido_.desde, pedido_.hasta)
                           : GeneraCreditos(ctx, pedido_.ruta, pedido_.desde, pedido_.hasta);
  return resultado_;
}

}  // namespace velorina
