#include "Apariencia.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QWidget>
#include <algorithm>

#include "../platform/qt/Twips.h"

namespace velorina {

void AplicaApariencia(QWidget* forma, int anchoTw, int altoTw) {
  QPalette p = forma->palette();
  p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  // Greyed-out text stays readable on the grey (during a run every field is off).
  for (QPalette::ColorRole papel : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, papel, QColor(0x80, 0x80, 0x80));
  forma->setPalette(p);
  forma->setAutoFillBackground(true);
  forma->setFont(LetraVentanas());
  forma->setFixedSize(Tw(anchoTw), Tw(altoTw));
}

QFont LetraVentanas() {
  static const bool cargada = [] {
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) return true;
    // Wine's metric-compatible Tahoma, where fontconfig does not list it.
    for (const char* ruta : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/lib/wine/fonts/tahoma.ttf"})
      if (QFile::exists(QLatin1String(ruta)) && QFontDatabase::addApplicationFont(QLatin1String(ruta)) >= 0)
        return true;
    return false;
  }();
  (void)cargada;
  QFont letra(QStringLiteral("Tahoma"));
  letra.setPointSizeF(8.25);
  return letra;
}

QPushButton* Boton(QWidget* padre, const char* nombre, const QString& texto, const QRect& lugar) {
  auto* b = new QPushButton(texto, padre);
  b->setObjectName(QLatin1String(nombre));
  b->setGeometry(lugar);
  b->setAutoDefault(true);
  return b;
}

QLabel* Etiqueta(QWidget* padre, const char* nombre, const QString& texto, int xTw, int yTw, int hastaTw) {
  auto* l = new QLabel(texto, padre);
  l->setObjectName(QLatin1String(nombre));
  l->move(Tw(xTw), Tw(yTw));
  l->adjustSize();
  if (hastaTw > 0) {
    const int fin = Tw(hastaTw) - 5;  // a gap of a few pixels before the field
    if (l->geometry().right() > fin) l->move(std::max(2, fin - l->width() + 1), l->y());
  }
  return l;
}

int LineaBase(const QWidget* campo) {
  const QFontMetrics fm(campo->font());
  QStyle* estilo = campo->style();
  if (auto* texto = qobject_cast<const QPlainTextEdit*>(campo)) {
    // The first line: at the top of the viewport (under the frame and any
    // margin of it), under the document's margin.
    return texto->viewport()->y() + static_cast<int>(texto->document()->documentMargin()) + fm.ascent();
  }
  if (auto* linea = qobject_cast<const QLineEdit*>(campo)) {
    // Centred in the frame's contents, as QLineEdit paints it.
    QStyleOptionFrame op;
    op.initFrom(linea);
    op.rect = linea->rect();
    op.lineWidth = linea->hasFrame() ? estilo->pixelMetric(QStyle::PM_DefaultFrameWidth, &op, linea) : 0;
    op.midLineWidth = 0;
    op.state |= QStyle::State_Sunken;
    QRect r = estilo->subElementRect(QStyle::SE_LineEditContents, &op, linea);
    r = r.marginsRemoved(linea->textMargins());
    return r.y() + (r.height() - fm.height() + 1) / 2 + fm.ascent();
  }
  if (auto* lista = qobject_cast<const QComboBox*>(campo)) {
    QStyleOptionComboBox op;
    op.initFrom(lista);
    op.rect = lista->rect();
    op.editable = lista->isEditable();
    op.frame = lista->hasFrame();
    const QRect r = estilo->subControlRect(QStyle::CC_ComboBox, &op, QStyle::SC_ComboBoxEditField, lista);
    return r.y() + (r.height() - fm.height()) / 2 + fm.ascent();
  }
  return (campo->height() - fm.height()) / 2 + fm.ascent();
}

void AlineaCon(QWidget* rotulo, const QWidget* campo) {
  // A label or a check box draws its text centred on its height.
  const QFontMetrics fm(rotulo->font());
  const int propia = (rotulo->height() - fm.height()) / 2 + fm.ascent();
  rotulo->move(rotulo->x(), campo->y() + LineaBase(campo) - propia);
}

}  // namespace velorina
