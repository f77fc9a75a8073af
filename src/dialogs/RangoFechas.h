// The two date fields of an export window, MeFec(0) "Desde:" and MeFec(1)
// "Hasta:", and the default file name they give: prefix + first day
// "ddmmyyyy" + "-" + last day "ddmmyyyy".
#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <array>
#include <optional>

#include "../platform/Fecha.h"

class QLabel;
class QLineEdit;
class QWidget;

namespace velorina {

class CampoFecha;

class RangoFechas : public QObject {
  Q_OBJECT
 public:
  struct Lugares {
    QRect Label2, MeFec0, Label3, MeFec1;  // twips
  };
  // Creates the two fields (in tab order) and their labels on `forma`.
  RangoFechas(QWidget* forma, QLineEdit* Text2, QString prefijo, const Lugares& lugares);

  std::array<CampoFecha*, 2> MeFec{};
  QLabel* Label2;
  QLabel* Label3;

  QString NombrePorDefecto(const Fecha& desde, const Fecha& hasta) const;
  // Both fields today, and the default name for today.
  void Inicia();
  // The date of a field's text, none when it is not a date.
  std::optional<Fecha> FechaDe(int indice) const;
  // A click on "Aceptar" that did not take the focus (its access key): the
  // field with the focus is left first, as a click on the button leaves it,
  // so that the name the run writes is the name the field then shows.
  void SalAntesDeAceptar(QWidget* boton);

 private:
  void MeFec_GotFocus(int indice);
  void MeFec_LostFocus(int indice);

  QLineEdit* Text2_;
  QString prefijo_;
  // Each field's date when it got the focus: the default name is put back
  // only when leaving the field changed it, not for a mere visit.
  std::array<std::optional<Fecha>, 2> alEntrar_{};
};

}  // namespace velorina
