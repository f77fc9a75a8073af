#include "Apariencia.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

#include "../platform/qt/Twips.h"

namespace velorina {

void AplicaApariencia(QWidget* forma, int anchoTw, int altoTw) {
  QPalette p = forma->palette();
  p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  forma->setPalette(p);
  forma->setAutoFillBackground(true);
  // The platform's face at the size the layout was drawn for, so that labels fit beside their fields.
  QFont letra = forma->font();
  letra.setPointSizeF(8.25);
  forma->setFont(letra);
  forma->setFixedSize(Tw(anchoTw), Tw(altoTw));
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
    const int ancho = Tw(hastaTw) - Tw(xTw) - 2;
    QFont letra = l->font();
    while (l->width() > ancho && letra.pointSizeF() > 6.5) {
      letra.setPointSizeF(letra.pointSizeF() - 0.25);
      l->setFont(letra);
      l->adjustSize();
    }
  }
  return l;
}

}  // namespace velorina
