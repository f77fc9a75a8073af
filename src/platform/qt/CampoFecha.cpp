/*
 * The field switches between two states, which formateado_ tracks: masked input while it has the
 * focus, and the formatted date once it loses it. texto_ keeps the masked text meanwhile, and that
 * text is what Text() returns.
 */
#include "CampoFecha.h"

#include <QFocusEvent>
#include <QTimer>

#include "../Fecha.h"

namespace velorina {

namespace {
const QString kMascara = QStringLiteral("99-99-9999;_");
const char* const kMeses[] = {"ene", "feb", "mar", "abr", "may", "jun",
                              "jul", "ago", "sep", "oct", "nov", "dic"};
}  // namespace

CampoFecha::CampoFecha(int indice, QWidget* padre) : QLineEdit(padre), indice_(indice) {
  setInputMask(kMascara);
}

QString CampoFecha::Formato(const QString& texto) {
  const auto f = LeeFechaDDMMAAAA(texto.toStdString());
  if (!f) return {};
  return QStringLiteral("%1/%2/%3")
      .arg(f->dia, 2, 10, QLatin1Char('0'))
      .arg(QLatin1String(kMeses[f->mes - 1]))
      .arg(f->anio, 4, 10, QLatin1Char('0'));
}

QString CampoFecha::Text() const { return formateado_ ? texto_ : displayText(); }

void CampoFecha::SetText(const QString& texto) {
  // The mask goes back first so that the new text is read in input form; it is formatted again
  // only when the field is not being edited.
  MuestraMascara();
  setText(texto);
  if (!hasFocus()) MuestraFormato();
}

void CampoFecha::SetSel(int inicio, int largo) { setSelection(inicio, largo); }

void CampoFecha::MuestraMascara() {
  if (!formateado_) return;
  formateado_ = false;
  setInputMask(kMascara);
  setText(texto_);
}

void CampoFecha::MuestraFormato() {
  if (formateado_) return;
  const QString entrada = displayText();
  const QString mostrado = Formato(entrada);
  // Text that is not a date keeps the mask and stays as typed.
  if (mostrado.isEmpty()) return;
  texto_ = entrada;
  formateado_ = true;
  // The mask is dropped before the formatted text is set, since the mask would refuse the month's
  // letters and the "/".
  setInputMask(QString());
  setText(mostrado);
}

void CampoFecha::focusInEvent(QFocusEvent* e) {
  MuestraMascara();
  QLineEdit::focusInEvent(e);
  emit GotFocus(indice_);
  // A click places the caret after the focus arrives: select again once it has.
  if (e->reason() == Qt::MouseFocusReason) {
    // A zero-delay timer runs after the click has placed the caret, and only if the field still
    // has the focus.
    QTimer::singleShot(0, this, [this] {
      if (hasFocus()) emit GotFocus(indice_);
    });
  }
}

void CampoFecha::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  emit LostFocus(indice_);
  // A popup (a menu, the field's own context menu) takes the focus for a moment only.
  if (e->reason() != Qt::PopupFocusReason) MuestraFormato();
}

}  // namespace velorina
