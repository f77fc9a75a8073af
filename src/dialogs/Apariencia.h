// What every dialog window shares in look: light grey, fixed client size.
#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace velorina {

void AplicaApariencia(QWidget* forma, int anchoTw, int altoTw);
// A button that Enter presses while it has the focus.
QPushButton* Boton(QWidget* padre, const char* nombre, const QString& texto, const QRect& lugar);

// An auto-sized, transparent label at a place in twips. With `hastaTw`, the
// left edge of the field beside it: a text too wide for the gap is drawn
// smaller so that it stays readable.
QLabel* Etiqueta(QWidget* padre, const char* nombre, const QString& texto, int xTw, int yTw, int hastaTw = 0);

}  // namespace velorina
