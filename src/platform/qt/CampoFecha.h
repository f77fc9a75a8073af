// The masked date field: input mask "##-##-####" with "_" in the digit
// positions not typed; while it does not have the focus and holds a date it
// shows "dd/mmm/yyyy" with the Spanish month abbreviation. Text() is always
// the input form, literals and prompts included.
//
// The fields of a window form a control array: each knows its index and
// reports focus gained and lost with it.
#pragma once

#include <QLineEdit>
#include <QString>

namespace velorina {

class CampoFecha : public QLineEdit {
  Q_OBJECT
 public:
  CampoFecha(int indice, QWidget* padre);

  int Indice() const { return indice_; }
  QString Text() const;
  void SetText(const QString& texto);
  void SetSel(int inicio, int largo);

  // "05-03-2024" -> "05/mar/2024"; empty when the text is not a date.
  static QString Formato(const QString& texto);

 signals:
  void GotFocus(int indice);
  void LostFocus(int indice);

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void MuestraMascara();
  void MuestraFormato();

  int indice_;
  bool formateado_ = false;
  QString texto_;  // the input form while the formatted text is shown
};

}  // namespace velorina
