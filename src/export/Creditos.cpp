// The credits file: one line per FCR invoice of companies 01 and 05 not
// returned, optionally limited to the clients of a zone.
#include <optional>
#include <string>
#include <string_view>

#include "../platform/Texto.h"
#include "Escritor.h"
#include "Exportadores.h"
#include "Bases.h"
#include "Busquedas.h"
#include "Filas.h"
#include "Motor.h"
#include "Registros.h"
#include "Textos.h"

namespace velorina {

namespace {

// The INFDOC join matches type, number and company, so only invoices whose DOC_DEV is 0 are kept.
// `fechas` is appended straight after FAC_FEC, so it must bring its own operator. Ordering by
// company, then number, sets the order of the file's lines.
std::string SqlFacturas(const std::string& fechas) {
  return std::string("SELECT FAC_NUM,FAC_CIA,FAC_FEC,FAC_CLI,FAC_AGE,FAC_NET FROM FACTURAS INNER JOIN INFDOC ON "
                     "FACTURAS.FAC_TIP=INFDOC.DOC_TIP AND FACTURAS.FAC_NUM=INFDOC.DOC_NUM AND "
                     "FACTURAS.FAC_CIA=INFDOC.DOC_CIA") +
         " WHERE FAC_TIP='FCR' AND FAC_CIA IN ('01','05') AND DOC_DEV=0" + " AND FAC_FEC" + fechas +
         " ORDER BY FAC_CIA,FAC_NUM";
}

// Each of the four columns points here until the step at 91 has read it, so ArmaLineaCredito
// always gets four valid references.
const Valor kNulo;

// The credits engine: the invoices, one line each.
class MotorCreditos : public motor::Motor {
 public:
  MotorCreditos(ContextoExportacion& ctx, const std::string& ruta, const Fecha& FecIni, const Fecha& FecFin)
      : Motor(ctx, TituloExportacion(false), ruta, FecIni, FecFin), zona_(ctx.CnnPar, ctx.filtro), agencias_(ctx.CnnPar) {}

 private:
  void Abre() override {
    const MdMovi& cfg = ctx_.cfg;
    // The look-up tables come from CnnPar while the invoices are opened.
    Adelanta([this] {
      agencias_.Prepara();
      if (zona_.Activo()) zona_.Prepara();
    });
    motor::AbreBase(g_, cnnMov_, cfg, motor::NombreBase(cfg, "dbmov", FecIni_), ctx_.previa);
    std::string sql;
    // The SQL is built under the guard like every other step; the date condition comes from the
    // settings and both days.
    g_.Paso([&] { sql = SqlFacturas(motor::CondicionFecha(cfg, FecIni_, FecFin_)); });
    motor::Imprescindible(g_, [&] { rs_.Open(sql, cnnMov_); });
  }

  void Recorre() override {
    // Rows are walked only when the recordset reports at least one. Either way, the recordset is
    // closed before the connection it reads from.
    if (g_.Prueba([&] { return rs_.RecordCount() >= 1; })) Filas(rs_);
    rs_.Close();
    cnnMov_.Close();
  }

  struct Columnas {
    int num, cia, fec, cli, age, net;
  };

  // Column positions are found by name once, then reused for every row.
  void Filas(Recordset& rs) {
    Columnas c;
    c.num = motor::Columna(g_, rs, "FAC_NUM");
    c.cia = motor::Columna(g_, rs, "FAC_CIA");
    c.fec = motor::Columna(g_, rs, "FAC_FEC");
    c.cli = motor::Columna(g_, rs, "FAC_CLI");
    c.age = motor::Columna(g_, rs, "FAC_AGE");
    c.net = motor::Columna(g_, rs, "FAC_NET");
    g_.Paso([&] { rs.MoveFirst(); });
    while (g_.Prueba([&] { return !rs.Eof(); })) {
      // Checked before each row, so a cancelled run stops between lines, never inside one.
      AtiendeCancelar(ctx_);
      g_.Paso([&] { cliente_.assign(motor::VistaTexto(rs.Campo(c.cli), aux_)); });
      bool escribe = true;
      // Decide may turn `escribe` false. With no zone filter, every invoice gets a line.
      if (zona_.Activo()) zona_.Decide(g_, cliente_, escribe);
      if (escribe) EscribeLinea(rs, c);
      motor::Avanza(g_, [&] { rs.MoveNext(); });
    }
  }

  void EscribeLinea(Recordset& rs, const Columnas& c) {
    nombre_.clear();
    if (g_.Prueba([&] {
          agencia_.assign(motor::VistaTexto(rs.Campo(c.age), aux_));
          const std::string_view a = Trim(agencia_);
          // An agency code that is empty after trimming, or is "N", gets no name look-up;
          // `nombre_` stays as cleared above.
          return !a.empty() && a != "N";
        }))
      agencias_.Nombre(g_, agencia_, cliente_, nombre_);

    const Valor* v[4] = {&kNulo, &kNulo, &kNulo, &kNulo};
    g_.Paso([&] {
      const int cols[4] = {c.cia, c.fec, c.num, c.net};
      for (int i = 0; i < 4; ++i) v[i] = &rs.Campo(cols[i]);
    });
    linea_.clear();
    // The rounding carried from earlier rows goes in and comes back updated. The line is then
    // written with the summary's debit total.
    ArmaLineaCredito(EntradaCredito{*v[0], *v[1], *v[2], *v[3], cliente_, agencia_, nombre_}, redondeado_, linea_, g_);
    Escribe(linea_, ctx_.resumen.debitos, redondeado_);
  }

  Conexion cnnMov_;
  Recordset rs_;  // after the connection it reads from
  motor::ZonaClientes zona_;
  motor::Agencias agencias_;

  std::string cliente_, agencia_, nombre_, linea_, aux_;
  Moneda redondeado_{};  // kept from one row to the next
};

}  // namespace

bool GeneraCreditos(ContextoExportacion& ctx, const std::string& ruta, const Fecha& FecIni, const Fecha& FecFin) {
  return motor::Genera<MotorCreditos>(ctx, ruta, FecIni, FecFin);
}

}  // namespace velorina
