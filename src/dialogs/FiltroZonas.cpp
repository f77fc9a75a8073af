/*
 * Builds the zone and sub-zone filter controls on the window and fills each drop-down list from a
 * recordset opened on the window's connection. Each close, open and binding step runs through a
 * `Guardia`, and an Abort ends the load by throwing `Abortado`. `Prepara` and `CreaRecordsets`
 * must come before any tick loads a list, or `Objeto` throws on the missing recordset. `Cierra`
 * releases both recordsets, also on destruction.
 */
#include "FiltroZonas.h"

#include <QCheckBox>

#include "../platform/Errores.h"
#include "../platform/Texto.h"
#include "../platform/db/Conexion.h"
#include "../platform/qt/CajaMensaje.h"
#include "../platform/qt/DataCombo.h"
#include "../platform/qt/Twips.h"

namespace velorina {

namespace {
// A check box keeps its place; it grows to its text's height, centred on its row.
QCheckBox* Casilla(QWidget* padre, const char* nombre, const QString& texto, const QRect& lugar) {
  auto* c = new QCheckBox(texto, padre);
  c->setObjectName(QLatin1String(nombre));
  QRect r = TwRect(lugar);
  const int alto = std::max(r.height(), c->sizeHint().height());
  // Centres the taller box on its row, e.g. row height 13, hint 17: top moves by -2 and bottom by
  // +2, giving height 17.
  r.adjust(0, (r.height() - alto) / 2, 0, (r.height() - alto) / 2 + alto - r.height());
  // Widens only, so the caption is never clipped.
  r.setWidth(std::max(r.width(), c->sizeHint().width()));
  c->setGeometry(r);
  return c;
}

DataCombo* Lista(QWidget* padre, const char* nombre, const QRect& lugar) {
  auto* d = new DataCombo(padre);
  d->setObjectName(QLatin1String(nombre));
  d->setGeometry(TwRect(lugar));
  // Hidden until its check box is ticked.
  d->hide();
  return d;
}

// An object used before it was created: the classic error 91.
template <class T>
T& Objeto(T* p) {
  // Thrown inside a `Guardia` step, so a null recordset or connection goes through the same error
  // handling as a failed open.
  if (!p) throw ErrorClasico(ErrVariableObjeto);
  return *p;
}
}  // namespace

const char* const FiltroZonas::ConsultaZonas = "SELECT * FROM ZONAS ORDER BY ZON_DES";
const char* const FiltroZonas::ConsultaSubzonas =
    "SELECT SBZ_COD,SBZ_DES,ZON_DES,SBZ_DES+' ('+ZON_DES+')' AS DSSUB FROM SUBZONAS INNER JOIN ZONAS ON "
    "SUBZONAS.SBZ_ZON=ZONAS.ZON_COD";

FiltroZonas::FiltroZonas(QWidget* forma, Interlocutor& interlocutor, std::function<Conexion*()> CnnPar,
                         const Lugares& lugares)
    : QObject(forma), interlocutor_(interlocutor), CnnPar_(std::move(CnnPar)) {
  CheZon = Casilla(forma, "CheZon", QStringLiteral("Zona:"), lugares.CheZon);
  DcZon = Lista(forma, "DcZon", lugares.DcZon);
  CheSub = Casilla(forma, "CheSub", QStringLiteral("SubZona:"), lugares.CheSub);
  DcSub = Lista(forma, "DcSub", lugares.DcSub);
  // `toggled` fires on both tick and untick; each handler either loads and shows or hides its
  // list.
  connect(CheZon, &QCheckBox::toggled, this, [this] { CheZon_Click(); });
  connect(CheSub, &QCheckBox::toggled, this, [this] { CheSub_Click(); });
}

FiltroZonas::~FiltroZonas() { Cierra(); }

void FiltroZonas::Prepara() {
  DcZon->ListField = QStringLiteral("ZON_DES");
  DcZon->BoundColumn = QStringLiteral("ZON_COD");
  DcSub->ListField = QStringLiteral("DSSUB");
  DcSub->BoundColumn = QStringLiteral("SBZ_COD");
}

void FiltroZonas::CreaRecordsets() {
  RsZon = std::make_unique<Recordset>();
  RsSub = std::make_unique<Recordset>();
}

void FiltroZonas::CargaZonas(Guardia& g) {
  g.Paso([&] {
    // Closes any earlier result so the same recordset can be opened again on every tick.
    if (Objeto(RsZon.get()).Abierto()) RsZon->Close();
  });
  g.Paso([&] { Objeto(RsZon.get()).Open(ConsultaZonas, Objeto(CnnPar_())); });
  g.Paso([&] { DcZon->SetRowSource(Objeto(RsZon.get())); });
}

void FiltroZonas::CargaSubzonas(Guardia& g) {
  g.Paso([&] {
    if (Objeto(RsSub.get()).Abierto()) RsSub->Close();
  });
  // The chosen zone goes in as a bound parameter, never into the text.
  std::string sql = ConsultaSubzonas;
  std::vector<velorina::Valor> parametros;
  const QString zona = DcZon->BoundText();
  // A ticked but blank zone adds no WHERE, so every sub-zone is listed.
  if (CheZon->isChecked() && !zona.trimmed().isEmpty()) {
    sql += " WHERE SBZ_ZON=?";
    parametros.emplace_back(zona.toStdString());
  }
  sql += " ORDER BY SBZ_DES";
  // The lambda captures `sql` and `parametros` by reference; both outlive the step because it runs
  // before this function returns.
  g.Paso([&] { Objeto(RsSub.get()).Open(sql, Objeto(CnnPar_()), parametros); });
  g.Paso([&] { DcSub->SetRowSource(Objeto(RsSub.get())); });
}

bool FiltroZonas::Recarga() {
  // The old recordsets are closed before new ones replace them.
  Cierra();
  CreaRecordsets();
  Guardia g(interlocutor_);
  try {
    // Zones load first, because the sub-zone query reads `DcZon`'s bound text.
    if (CheZon->isChecked()) CargaZonas(g);
    // Another zone list picks no zone: the sub-zones of every zone.
    if (CheSub->isChecked()) CargaSubzonas(g);
  } catch (const Abortado&) {
    return false;
  }
  return true;
}

void FiltroZonas::CheZon_Click() {
  Guardia g(interlocutor_);
  try {
    if (CheZon->isChecked()) {
      CargaZonas(g);
      DcZon->show();
      DcZon->setFocus();
    } else {
      DcZon->hide();
      CheSub->setFocus();
    }
  } catch (const Abortado&) {
  }
}

void FiltroZonas::CheSub_Click() {
  Guardia g(interlocutor_);
  try {
    if (CheSub->isChecked()) {
      CargaSubzonas(g);
      DcSub->show();
      DcSub->setFocus();
    } else {
      DcSub->hide();
    }
  } catch (const Abortado&) {
  }
}

FiltroZona FiltroZonas::Estado() const {
  return {CheZon->isChecked(), DcZon->BoundText().toStdString(), CheSub->isChecked(),
          DcSub->BoundText().toStdString()};
}

void FiltroZonas::Cierra() noexcept {
  // Closed before release; a null pointer is skipped, so a second call does nothing.
  if (RsZon) RsZon->Close();
  if (RsSub) RsSub->Close();
  RsZon.reset();
  RsSub.reset();
}

}  // namespace velorina
