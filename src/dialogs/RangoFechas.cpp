/*
 * Creates the two date fields of an export window and keeps the file name field Text2 in step with
 * them. Inicia puts today in both fields and in the name. After that, each field records its date
 * when it gains the focus. On leaving, the name is rebuilt only if that field's date changed and
 * both fields hold valid dates. SalAntesDeAceptar forces that leaving step before a run starts.
 */
#include "RangoFechas.h"

#include <QLabel>
#include <QLineEdit>

#include "../export/Checas.h"
#include "../platform/qt/CajaMensaje.h"
#include "../platform/qt/CampoFecha.h"
#include "../platform/qt/Twips.h"
#include "Apariencia.h"

namespace velorina {

RangoFechas::RangoFechas(QWidget* forma, QLineEdit* Text2, QString prefijo, const Lugares& lugares)
    : QObject(forma), Text2_(Text2), prefijo_(std::move(prefijo)) {
  const QRect* lugar[2] = {&lugares.MeFec0, &lugares.MeFec1};
  for (int i = 0; i < 2; ++i) {
    MeFec[i] = new CampoFecha(i, forma);
    MeFec[i]->setObjectName(QStringLiteral("MeFec_%1").arg(i));
    MeFec[i]->setGeometry(TwRect(*lugar[i]));
    connect(MeFec[i], &CampoFecha::GotFocus, this, [this](int n) { MeFec_GotFocus(n); });
    connect(MeFec[i], &CampoFecha::LostFocus, this, [this](int n) { MeFec_LostFocus(n); });
  }
  Label2 = Etiqueta(forma, "Label2", QStringLiteral("Desde:"), lugares.Label2.x(), lugares.Label2.y(), lugares.MeFec0.x());
  Label3 = Etiqueta(forma, "Label3", QStringLiteral("Hasta:"), lugares.Label3.x(), lugares.Label3.y(), lugares.MeFec1.x());
}

QString RangoFechas::NombrePorDefecto(const Fecha& desde, const Fecha& hasta) const {
  return prefijo_ + QString::fromStdString(FormatoDDMMAAAA(desde)) + QLatin1Char('-') +
         QString::fromStdString(FormatoDDMMAAAA(hasta));
}

void RangoFechas::Inicia() {
  const Fecha hoy = Hoy();
  Text2_->setText(NombrePorDefecto(hoy, hoy));
  for (CampoFecha* f : MeFec) f->SetText(QString::fromStdString(FormatoDD_MM_AAAA(hoy)));
}

std::optional<Fecha> RangoFechas::FechaDe(int indice) const {
  return LeeFechaDDMMAAAA(MeFec[indice]->Text().toStdString());
}

void RangoFechas::MeFec_GotFocus(int indice) {
  alEntrar_[indice] = FechaDe(indice);
  // The whole text is selected, so typing replaces it.
  MeFec[indice]->SetSel(0, MeFec[indice]->Text().size());
}

void RangoFechas::MeFec_LostFocus(int indice) {
  const auto desde = FechaDe(0);
  const auto hasta = FechaDe(1);
  const auto ahora = indice == 0 ? desde : hasta;
  // Optionals are compared, so a text that was not a date on entry and is still not one on leaving
  // counts as unchanged.
  if (ahora == alEntrar_[indice]) return;
  alEntrar_[indice] = ahora;
  // If either field is not a date, the name keeps its last value.
  if (desde && hasta) Text2_->setText(NombrePorDefecto(*desde, *hasta));
}

void RangoFechas::SalAntesDeAceptar(QWidget* boton) {
  for (CampoFecha* f : MeFec) {
    if (!f->hasFocus()) continue;
    boton->setFocus(Qt::ShortcutFocusReason);
    // A window that is not the active one moves no focus: the rule runs here.
    if (f->hasFocus()) MeFec_LostFocus(f->Indice());
  }
}

}  // namespace velorina
