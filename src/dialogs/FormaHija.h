// A dialog window shown as a child of the main frame.
//
// It initialises itself on its first activation (Tag "0" -> "1") and closes
// through CierraForma whatever asks it to close: its own "Salir", its close
// box or the frame closing. A close is never refused, and CierraForma runs
// exactly once. Escape, where the control with the focus has no use for it,
// closes it as its "Salir" does.
#pragma once

#include <QString>
#include <QWidget>

class QCloseEvent;
class QKeyEvent;

namespace velorina {

class FormaHija : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

  QString Tag = QStringLiteral("0");

  // Raised every time the window becomes the active child.
  virtual void Activacion() = 0;
  // Chosen from the menu while already open.
  virtual void Elegida() {}
  // Closes what the window owns and unloads it.
  void CierraForma();

 signals:
  // The window is unloaded: whoever holds it lets go.
  void Descargada();

 protected:
  // What the window owns, closed before the unload. Never fails.
  virtual void CierraPropio() {}
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  // "0"/"1" test of the first activation.
  bool Iniciada() const;

 private:
  bool descargando_ = false;
};

}  // namespace velorina
