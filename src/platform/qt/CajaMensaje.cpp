#include "CajaMensaje.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

namespace velorina {

namespace {
// The answer a button stands for, kept on the button itself.
constexpr char kRespuesta[] = "respuesta";

QMessageBox::StandardButton RespuestaDe(const QAbstractButton* b) {
  return b ? static_cast<QMessageBox::StandardButton>(b->property(kRespuesta).toInt()) : QMessageBox::NoButton;
}
}  // namespace

CajaMensaje::Guion& CajaMensaje::guion() {
  static Guion g;
  return g;
}

QMessageBox::StandardButton CajaMensaje::Muestra(QMessageBox::Icon icono, const QString& titulo, const QString& texto,
                                                 std::initializer_list<Boton> botones,
                                                 QMessageBox::StandardButton porDefecto,
                                                 QMessageBox::StandardButton escape) {
  QMessageBox caja(icono, titulo, texto, QMessageBox::NoButton, QApplication::activeWindow());
  // One role for all: the button box keeps the buttons of a role in the
  // order they were added, where standard buttons would go by the desktop's
  // convention (Retry, Ignore, Abort).
  Registro r{icono, titulo, texto, {}, {}, porDefecto, QMessageBox::NoButton};
  for (const Boton& b : botones) {
    QPushButton* boton = caja.addButton(QString::fromUtf8(b.texto), QMessageBox::ActionRole);
    boton->setProperty(kRespuesta, static_cast<int>(b.respuesta));
    if (b.respuesta == porDefecto) caja.setDefaultButton(boton);
    if (b.respuesta == escape) caja.setEscapeButton(boton);
    r.botones.push_back(b.respuesta);
    r.textos.push_back(boton->text());
  }

  Guion& g = guion();
  if (!g.activo) {
    // A CR LF pair in a text starts one new line, not two.
    caja.setText(caja.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    caja.exec();
    const QMessageBox::StandardButton respuesta = RespuestaDe(caja.clickedButton());
    return respuesta != QMessageBox::NoButton ? respuesta : escape;
  }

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
  Muestra(QMessageBox::Warning, titulo, texto, {{QMessageBox::Ok, "Aceptar"}}, QMessageBox::Ok, QMessageBox::Ok);
}

Respuesta CajaMensaje::Error(int numero, const QString& descripcion) {
  const auto respuesta = Muestra(
      QMessageBox::Critical, QStringLiteral("Error No.") + QString::number(numero),
      QStringLiteral("Se ha producido un error: ") + descripcion,
      {{QMessageBox::Abort, "Anular"}, {QMessageBox::Retry, "Reintentar"}, {QMessageBox::Ignore, "Omitir"}},
      QMessageBox::Abort, QMessageBox::Abort);
  switch (respuesta) {
    case QMessageBox::Retry: return Respuesta::Reintentar;
    case QMessageBox::Ignore: return Respuesta::Ignorar;
    default: return Respuesta::Abortar;
  }
}

bool CajaMensaje::PreguntaSiNo(const QString& titulo, const QString& texto) {
  const auto respuesta =
      Muestra(QMessageBox::Warning, titulo, texto,
              {{QMessageBox::Yes, "Sí"}, {QMessageBox::No, "No"}, {QMessageBox::Cancel, "Cancelar"}},
              QMessageBox::No, QMessageBox::Cancel);
  return respuesta == QMessageBox::Yes;
}

}  // namespace velorina
