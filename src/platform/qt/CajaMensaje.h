// Modal message boxes: the error prompt, validation messages and the
// replace question. The buttons carry their Spanish captions ("Anular",
// "Reintentar", "Omitir"; "Sí", "No", "Cancelar"; "Aceptar") and stand
// left to right in the order given, whatever the desktop's convention.
//
// Test hook: with the script on, no box is shown. Each box is built as it
// would be shown, recorded, and answered with the next scripted button, or
// with its default button when the script is used up (as pressing Enter).
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

#include "../Aviso.h"

namespace velorina {

class CajaMensaje {
 public:
  struct Registro {
    QMessageBox::Icon icono;
    QString titulo;
    QString texto;
    QList<QMessageBox::StandardButton> botones;  // left to right
    QStringList textos;                          // their captions
    QMessageBox::StandardButton porDefecto;
    QMessageBox::StandardButton respuesta;
  };

  // Warning icon, one OK button.
  static void Advertencia(const QString& texto, const QString& titulo);
  // Stop icon, Abort, Retry and Ignore in that order, Abort the default.
  static Respuesta Error(int numero, const QString& descripcion);
  // Warning icon, Yes, No and Cancel, No the default. True only for Yes.
  static bool PreguntaSiNo(const QString& titulo, const QString& texto);

  // The test hook.
  struct Guion {
    bool activo = false;
    std::deque<QMessageBox::StandardButton> respuestas;
    std::vector<Registro> registros;
    // Called with each box before it is answered (state checks during a run).
    std::function<void(const Registro&)> alMostrar;
  };
  static Guion& guion();

  // What a box is built with, shown or scripted: its owner, the frame while
  // there is one (the box stands in one place and carries the program's
  // icon, prompt after prompt); its text as laid out, with a path broken only
  // after a "/" or a "\\".
  static QWidget* Dueno();
  static QString TextoMostrado(const QString& texto);

 private:
  struct Boton {
    QMessageBox::StandardButton respuesta;
    const char* texto;
  };
  // The box with these buttons; answers with the button pressed.
  static QMessageBox::StandardButton Muestra(QMessageBox::Icon icono, const QString& titulo, const QString& texto,
                                             std::initializer_list<Boton> botones,
                                             QMessageBox::StandardButton porDefecto,
                                             QMessageBox::StandardButton escape);
};

}  // namespace velorina
