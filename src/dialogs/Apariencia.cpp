#include "Apariencia.h"

#include <QFont>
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

}  // namespace velorina
