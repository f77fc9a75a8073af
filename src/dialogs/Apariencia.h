// What every dialog window shares in look: light grey, fixed client size.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace velorina {

// Grey, fixed in size, in the windows' one face: Tahoma 8.25 where it is
// installed (or found among Wine's fonts), else the face the desktop gives
// in its place.
void AplicaApariencia(QWidget* forma, int anchoTw, int altoTw);
QFont LetraVentanas();
// A button that Enter presses while it has the focus.
QPushButton* Boton(QWidget* padre, const char* nombre, const QString& texto, const QRect& lugar);

// An auto-sized, transparent label at a place in twips, in the window's
// font. With `hastaTw`, the left edge of the field beside it: a text too wide
// for the gap starts further left, so that it never touches the field.
QLabel* Etiqueta(QWidget* padre, const char* nombre, const QString& texto, int xTw, int yTw, int hastaTw = 0);

// Where a field draws the baseline of its (first line of) text, from its top.
int LineaBase(const QWidget* campo);
// Moves a label or a check box up or down so that its text stands on the
// same baseline as the field's.
void AlineaCon(QWidget* rotulo, const QWidget* campo);

}  // namespace velorina
