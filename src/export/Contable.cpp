// The accounting movements file: the movement lines of the chosen voucher
// kind, vouchers of receipts and notes optionally limited to a zone, then for
// "Egresos" and "Todos" the payment lines.
#include <algorithm>
#include <array>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "../platform/Errores.h"
#include "../platform/Texto.h"
#include "Escritor.h"
#include "Exportadores.h"
#include "Bases.h"
#include "Busquedas.h"
#include "Filas.h"
#include "Motor.h"
#include "Registros.h"
#include "Revision.h"
#include "Textos.h"

namespace velorina {

namespace {

struct Clase {
  const char* condicion;  // after "MOV_TDC"
  const char* cierre;     // closes the bracket opened before MOV_TDC
  bool egresos;           // payments pass
};

constexpr std::array<Clase, 5> kClases{{
    {" IN ('REC','ODB')", ")", false},
    {" IN ('CNS','DVC')", ")", false},
    {" IN ('CEC','DCE')", " OR MOV_TIP='DEG')", true},
    {"='NCR'", ")", false},
    {" IN ('REC','CNS','ODB','DVC','NCR','CEC','DCE')", " OR MOV_TIP='DEG')", true},
}};

const Clase& ClaseDe(std::int16_t tipo) {
  if (tipo < 0 || tipo >= static_cast<std::int16_t>(kClases.size())) throw ErrorClasico(ErrLlamadaInvalida);
  return kClases[static_cast<std::size_t>(tipo)];
}

std::string SqlMovimientos(const Clase& clase, const std::string& fechas) {
  return std::string("SELECT MOV_TIP,MOV_NUM,MOV_CIA,MOV_FEC,MOV_CUE,MOV_DOC,MOV_DET,MOV_NIT,MOV_DEB,MOV_CRE,"
                     "MOV_TDC,MOV_CDC,MOV_AGE") +
         " FROM MOVIMIENTO WHERE MOV_CIA IN ('01','05') AND ( MOV_TDC" + clase.condicion + clase.cierre +
         " AND MOV_FEC" + fechas + " ORDER BY MOV_TIP,MOV_NUM,MOV_CIA";
}

std::string SqlEgresos(const std::string& fechas) {
  return std::string("SELECT MOV_TIP,MOV_NUM,MOV_CIA,MOV_FEC,MOV_CUE,MOV_DOC,MOV_DET,MOV_NIT,MOV_DEB,MOV_CRE,"
                     "MOV_TDC,MOV_AGE,EGR_NIT") +
         " FROM MOVIMIENTO INNER JOIN EGRESOS ON MOVIMIENTO.MOV_TIP=EGRESOS.EGR_TIP AND "
         "MOVIMIENTO.MOV_NUM=EGRESOS.EGR_NUM AND MOVIMIENTO.MOV_CIA=EGRESOS.EGR_CIA WHERE MOV_CIA IN ('01','05') "
         "AND MOV_FEC" +
         fechas + " ORDER BY MOV_TIP,MOV_NUM,MOV_CIA";
}

const Valor kNulo;

// Column positions of a movement query, found once per query.
struct Columnas {
  int tip = -1, num = -1, cia = -1, fec = -1, cue = -1, doc = -1, det = -1, deb = -1, cre = -1, tdc = -1,
      cdc = -1, age = -1;
  int nit = -1;  // MOV_NIT, or EGR_NIT in the payments pass
};

Columnas BuscaColumnas(Guardia& g, Recordset& rs, bool egresos) {
  Columnas c;
  c.tip = motor::Columna(g, rs, "MOV_TIP");
  c.num = motor::Columna(g, rs, "MOV_NUM");
  c.cia = motor::Columna(g, rs, "MOV_CIA");
  c.fec = motor::Columna(g, rs, "MOV_FEC");
  c.cue = motor::Columna(g, rs, "MOV_CUE");
  c.doc = motor::Columna(g, rs, "MOV_DOC");
  c.det = motor::Columna(g, rs, "MOV_DET");
  c.deb = motor::Columna(g, rs, "MOV_DEB");
  c.cre = motor::Columna(g, rs, "MOV_CRE");
  c.tdc = motor::Columna(g, rs, "MOV_TDC");
  if (!egresos) c.cdc = motor::Columna(g, rs, "MOV_CDC");
  c.age = motor::Columna(g, rs, "MOV_AGE");
  c.nit = motor::Columna(g, rs, egresos ? "EGR_NIT" : "MOV_NIT");
  return c;
}

// The accounting engine: the movement lines of a voucher kind, then the
// payment lines where the kind has them.
class MotorContable : public motor::Motor {
 public:
  MotorContable(ContextoExportacion& ctx, std::int16_t tipo, const std::string& ruta, const Fecha& FecIni,
                const Fecha& FecFin)
      : Motor(ctx, TituloExportacion(true), ruta, FecIni, FecFin), tipo_(tipo), zona_(ctx.CnnPar, ctx.filtro), agencias_(ctx.CnnPar) {}

 private:
  void Abre() override {
    const MdMovi& cfg = ctx_.cfg;
    conZona_ = zona_.Activo();
    motor::AbreBase(g_, cnnCon_, cfg, motor::NombreBase(cfg, "dbcon", FecIni_), ctx_.previa);
    if (conZona_) motor::AbreBase(g_, cnnMov_, cfg, motor::NombreBase(cfg, "dbmov", FecIni_), ctx_.previa);
    // The look-up tables come from CnnPar and the movements database while
    // the movement lines are opened on the accounting one.
    Adelanta([this] {
      agencias_.Prepara();
      if (conZona_) {
        zona_.Prepara();
        documentos_.Prepara();
      }
    });

    g_.Paso([&] { clase_ = &ClaseDe(tipo_); });
    g_.Paso([&] { fechas_ = motor::CondicionFecha(cfg, FecIni_, FecFin_); });
    g_.Paso([&] { sql_ = SqlMovimientos(clase_ ? *clase_ : ClaseDe(tipo_), fechas_); });
    // On a server the payments query is sorted there while the movement
    // lines are read.
    if (clase_ && clase_->egresos && !fechas_.empty() && !EsJet(cfg))
      pagos_.emplace(cfg, motor::NombreBase(cfg, "dbcon", FecIni_), SqlEgresos(fechas_));
    motor::Imprescindible(g_, [&] { rs_.Open(sql_, cnnCon_); });
  }

  void Recorre() override {
    PrimeraPasada(rs_, conZona_);
    rs_.Close();
    if (ctx_.revision) ctx_.revision->FinDePasada();

    if (clase_ && clase_->egresos) {
      g_.Paso([&] { sql_ = SqlEgresos(fechas_); });
      if (!pagos_ || !pagos_->Toma(sql_, rs_, cnnPagos_)) motor::Imprescindible(g_, [&] { rs_.Open(sql_, cnnCon_); });
      Pagos(rs_);
      rs_.Close();
      if (ctx_.revision) ctx_.revision->FinDePasada();
      cnnPagos_.Close();
    }
    cnnCon_.Close();
    if (conZona_) cnnMov_.Close();
  }

  void PrimeraPasada(Recordset& rs, bool conZona) {
    if (!g_.Prueba([&] { return rs.RecordCount() > 0; })) return;
    const Columnas c = BuscaColumnas(g_, rs, false);
    g_.Paso([&] { rs.MoveFirst(); });
    while (g_.Prueba([&] { return !rs.Eof(); })) {
      IniciaComprobante(rs, c);
      escribe_ = true;
      if (conZona) DecideZona();
      bool tomada = false;
      while (g_.Prueba([&] { return !rs.Eof() && MismoComprobante(rs, c); })) {
        Fila(rs, c);
        tomada = true;
      }
      // A voucher's first row has its own key; were its test ever to say
      // otherwise, the row is taken all the same, so the pass moves on.
      if (!tomada) Fila(rs, c);
    }
  }

  void Fila(Recordset& rs, const Columnas& c) {
    AtiendeCancelar(ctx_);
    if (escribe_) EscribeFila(rs, c);
    motor::Avanza(g_, [&] { rs.MoveNext(); });
  }

  void Pagos(Recordset& rs) {
    if (!g_.Prueba([&] { return rs.RecordCount() >= 1; })) return;
    const Columnas c = BuscaColumnas(g_, rs, true);
    g_.Paso([&] { rs.MoveFirst(); });
    while (g_.Prueba([&] { return !rs.Eof(); })) {
      AtiendeCancelar(ctx_);
      EscribeFila(rs, c);
      motor::Avanza(g_, [&] { rs.MoveNext(); });
    }
  }

  // The voucher key, document type, number and company from its first row.
  void IniciaComprobante(Recordset& rs, const Columnas& c) {
    g_.Paso([&] { tip_.assign(Trim(motor::VistaTexto(rs.Campo(c.tip), aux_))); });
    g_.Paso([&] { num_ = ComoEntero32(rs.Campo(c.num)); });
    g_.Paso([&] { cia_.assign(Trim(motor::VistaTexto(rs.Campo(c.cia), aux_))); });
    g_.Paso([&] { tdc_.assign(motor::VistaTexto(rs.Campo(c.tdc), aux_)); });
    g_.Paso([&] { doc_ = ComoEntero32(rs.Campo(c.doc)); });
    g_.Paso([&] {
      std::string_view cdc = motor::VistaTexto(rs.Campo(c.cdc), aux_);
      if (EsBlanco(cdc) || Largo(cdc) < 2) ciaDoc_.assign(motor::VistaTexto(rs.Campo(c.cia), aux_));
      else ciaDoc_.assign(cdc);
    });
  }

  bool MismoComprobante(Recordset& rs, const Columnas& c) {
    return Trim(motor::VistaTexto(rs.Campo(c.tip), aux_)) == tip_ && ComoEntero32(rs.Campo(c.num)) == num_ &&
           Trim(motor::VistaTexto(rs.Campo(c.cia), aux_)) == cia_;
  }

  // Receipt and note vouchers of a client outside the chosen zone are left out.
  void DecideZona() {
    const std::string_view tipoDoc = Trim(tdc_);
    const bool recibo = tipoDoc == "REC";
    if (!g_.Prueba([&] { return recibo || tipoDoc == "ODB" || tipoDoc == "NCR"; })) return;
    if (!g_.Prueba([&] { return doc_ > 0; })) return;
    std::string cliente;
    documentos_.Cliente(g_, recibo, doc_, tdc_, Trim(ciaDoc_), cliente);
    const std::string_view nit = Trim(cliente);
    if (!g_.Prueba([&] { return !nit.empty() && nit != "0"; })) return;
    zona_.Decide(g_, cliente, escribe_);
  }

  // One record: NIT, agency name, the record builder, the line. The row's
  // values are read in one attempt first; only when that fails do the reading
  // steps run one by one under the prompt. The attempt changes nothing those
  // steps would not set again the same way.
  void EscribeFila(Recordset& rs, const Columnas& c) {
    const Valor* v[9];
    const bool leida = LeeFila(rs, c, v);
    if (!leida) g_.Paso([&] { LeeNit(rs, c); });
    nombre_.clear();
    const bool buscar = leida ? ConAgencia() : g_.Prueba([&] {
      agencia_.assign(motor::VistaTexto(rs.Campo(c.age), aux_));
      return ConAgencia();
    });
    if (buscar) agencias_.Nombre(g_, agencia_, nit_, nombre_);
    if (!leida) {
      std::fill(std::begin(v), std::end(v), &kNulo);
      g_.Paso([&] { LeeValores(rs, c, v); });
    }
    registro_.clear();
    Importe importe;
    const EntradaContable e{*v[0], *v[1], *v[2], *v[3], *v[4], *v[5], *v[6], *v[7], *v[8], nit_, nombre_};
    ArmaRegistroContable(e, registro_, g_, &importe);
    Resumen& r = ctx_.resumen;
    if (Escribe(registro_, importe.debito ? r.debitos : r.creditos, importe.monto) && ctx_.revision)
      Revisa(rs, c, e, importe);
  }

  // The record written, to the run's review. Its voucher number as read; a
  // column not found counts as none (the review never asks).
  void Revisa(Recordset& rs, const Columnas& c, const EntradaContable& e, const Importe& importe) {
    const Valor* numero = &kNulo;
    try {
      if (c.num >= 0) numero = &rs.Campo(c.num);
    } catch (const ErrorEjecucion&) {
    }
    ctx_.revision->Fila(e, *numero, importe);
  }

  // The NIT text of the row, "0" when blank.
  void LeeNit(Recordset& rs, const Columnas& c) {
    const Valor& v = rs.Campo(c.nit);
    std::string_view t;
    if (const std::string* s = v.Texto()) {
      t = *s;
    } else {
      aux_.clear();
      if (!v.EsNulo()) AgregaTexto(v, aux_);
      t = aux_;
    }
    nit_.assign(EsBlanco(t) ? std::string_view("0") : t);
  }

  void LeeValores(Recordset& rs, const Columnas& c, const Valor* (&v)[9]) {
    const int cols[9] = {c.cia, c.fec, c.tip, c.cue, c.doc, c.det, c.deb, c.cre, c.age};
    for (int i = 0; i < 9; ++i) v[i] = &rs.Campo(cols[i]);
  }

  bool ConAgencia() const {
    const std::string_view a = Trim(agencia_), n = Trim(nit_);
    return !a.empty() && a != "N" && !n.empty() && n != "0";
  }

  // NIT, agency code and the record's values straight through; false when
  // any of them raised an error the prompt would handle.
  bool LeeFila(Recordset& rs, const Columnas& c, const Valor* (&v)[9]) {
    try {
      LeeNit(rs, c);
      LeeValores(rs, c, v);
      agencia_.assign(motor::VistaTexto(*v[8], aux_));
      return true;
    } catch (const ErrorEjecucion&) {
    } catch (const std::bad_alloc&) {
    }
    return false;
  }

  const std::int16_t tipo_;
  bool conZona_ = false;
  const Clase* clase_ = nullptr;
  std::string fechas_, sql_;
  Conexion cnnCon_;
  Conexion cnnPagos_;  // the accounting database again, for the payments query opened ahead
  Conexion cnnMov_;
  Recordset rs_;  // after the connections it reads from
  motor::Documentos documentos_{cnnMov_};
  motor::ZonaClientes zona_;
  motor::Agencias agencias_;
  // Opened ahead on a server; declared after the connections it may hand its own to.
  std::optional<motor::ConsultaAdelantada> pagos_;

  // The current voucher.
  std::string tip_, cia_, tdc_, ciaDoc_;
  std::int32_t num_ = 0, doc_ = 0;
  bool escribe_ = true;

  // The current row.
  std::string nit_, agencia_, nombre_, registro_, aux_;
};

}  // namespace

bool GeneraContable(ContextoExportacion& ctx, std::int16_t tipo, const std::string& ruta, const Fecha& FecIni,
                    const Fecha& FecFin) {
  return motor::Genera<MotorContable>(ctx, tipo, ruta, FecIni, FecFin);
}

}  // namespace velorina
