#include "FormaHija.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>

namespace velorina {

bool FormaHija::Iniciada() const { return Tag.trimmed() == QStringLiteral("1"); }

void FormaHija::CierraForma() {
  if (descargando_) return;
  CierraPropio();
  // The unload: the frame's child window goes, and this window with it.
  descargando_ = true;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
  emit Descargada();
}

void FormaHija::closeEvent(QCloseEvent* e) {
  // Any close request but the window's own unload goes through CierraForma.
  if (!descargando_) CierraForma();
  e->accept();
}

void FormaHija::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    CierraForma();
    return;
  }
  QWidget::keyPressEvent(e);
}

}  // namespace velorina
