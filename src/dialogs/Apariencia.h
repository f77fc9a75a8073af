// What every dialog window shares in look: light grey, fixed client size.
#pragma once

#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

namespace velorina {

void AplicaApariencia(QWidget* forma, int anchoTw, int altoTw);
// A button that Enter presses while it has the focus.
QPushButton* Boton(QWidget* padre, const char* nombre, const QString& texto, const QRect& lugar);

}  // namespace velorina
