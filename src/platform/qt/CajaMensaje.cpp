#include "CajaMensaje.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>

namespace velorina {

CajaMensaje::Guion& CajaMensaje::guion() {
  static Guion g;
  return g;
}

QMessageBox::StandardButton CajaMensaje::Muestra(QMessageBox& caja) {
  Guion& g = guion();
  if (!g.activo) {
    // A CR LF pair in a text starts one new line, not two.
    caja.setText(caja.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return static_cast<QMessageBox::StandardButton>(caja.exec());
  }

  Registro r{caja.icon(), caja.windowTitle(), caja.text(), {}, QMessageBox::NoButton, QMessageBox::NoButton};
  for (QAbstractButton* b : caja.buttons()) r.botones.push_back(caja.standardButton(b));
  if (caja.defaultButton()) r.porDefecto = caja.standardButton(caja.defaultButton());
  if (!g.respuestas.empty()) {
    r.respuesta = g.respuestas.front();
    g.respuestas.pop_front();
  } else {
    r.respuesta = r.porDefecto;
  }
  if (g.alMostrar) g.alMostrar(r);
  g.registros.push_back(r);
  return r.respuesta;
}

void CajaMensaje::Advertencia(const QString& texto, const QString& titulo) {
  QMessageBox caja(QMessageBox::Warning, titulo, texto, QMessageBox::Ok, QApplication::activeWindow());
  caja.setDefaultButton(QMessageBox::Ok);
  Muestra(caja);
}

Respuesta CajaMensaje::Error(int numero, const QString& descripcion) {
  QMessageBox caja(QMessageBox::Critical, QStringLiteral("Error No.") + QString::number(numero),
                   QStringLiteral("Se ha producido un error: ") + descripcion,
                   QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QApplication::activeWindow());
  caja.setDefaultButton(QMessageBox::Abort);
  caja.setEscapeButton(QMessageBox::Abort);
  switch (Muestra(caja)) {
    case QMessageBox::Retry: return Respuesta::Reintentar;
    case QMessageBox::Ignore: return Respuesta::Ignorar;
    default: return Respuesta::Abortar;
  }
}

bool CajaMensaje::PreguntaSiNo(const QString& titulo, const QString& texto) {
  QMessageBox caja(QMessageBox::Warning, titulo, texto, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                   QApplication::activeWindow());
  caja.setDefaultButton(QMessageBox::No);
  return Muestra(caja) == QMessageBox::Yes;
}

}  // namespace velorina
