#include "CajaMensaje.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QTextBoundaryFinder>

namespace velorina {

namespace {
// The answer a button stands for, kept on the button itself.
constexpr char kRespuesta[] = "respuesta";

QMessageBox::StandardButton RespuestaDe(const QAbstractButton* b) {
  return b ? static_cast<QMessageBox::StandardButton>(b->property(kRespuesta).toInt()) : QMessageBox::NoButton;
}

// A title bar with its title, the icon before it and the close button after
// it: a box at least this wide shows the whole title.
int AnchoDelTitulo(const QMessageBox& caja) {
  QFont negrita = caja.font();
  negrita.setBold(true);
  return QFontMetrics(negrita).horizontalAdvance(caja.windowTitle()) * 5 / 4 + 96;
}

bool EsSeparador(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// A path whose lines break only after its separators.
QString RutaEntera(QString ruta) {
  ruta.replace(QLatin1Char(' '), QChar(0x00A0));
  QTextBoundaryFinder cortes(QTextBoundaryFinder::Line, ruta);
  QString r;
  qsizetype desde = 0;
  for (qsizetype p = cortes.toNextBoundary(); p > 0 && p < ruta.size(); p = cortes.toNextBoundary()) {
    r += ruta.mid(desde, p - desde);
    desde = p;
    if (!EsSeparador(ruta[p - 1])) r += QChar(0x2060);
  }
  r += ruta.mid(desde);
  // After each separator, a place to break, whatever the rules said there.
  QString salida;
  for (QChar c : std::as_const(r)) {
    salida += c;
    if (EsSeparador(c)) salida += QChar(0x200B);
  }
  return salida;
}

}  // namespace

QWidget* CajaMensaje::Dueno() {
  // The active window changes between two boxes (none while the first one
  // closes): the frame, not it.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return QApplication::activeWindow();
}

QString CajaMensaje::TextoMostrado(const QString& texto) {
  // A CR LF pair starts one new line, not two.
  QString r = texto;
  r.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // A path quoted in a message: its blanks hold, and a line may break after
  // each separator (a zero-width space) and nowhere else, so that no name is
  // cut in two (not after a hyphen either: a word joiner holds it).
  static const QRegularExpression citada(QStringLiteral("'([^'\n]*[/\\\\][^'\n]*)'"));
  QString salida;
  qsizetype desde = 0;
  for (auto it = citada.globalMatch(r); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    salida += r.mid(desde, m.capturedStart(1) - desde) + RutaEntera(m.captured(1));
    desde = m.capturedEnd(1);
  }
  return salida + r.mid(desde);
}

CajaMensaje::Guion& CajaMensaje::guion() {
  static Guion g;
  return g;
}

QMessageBox::StandardButton CajaMensaje::Muestra(QMessageBox::Icon icono, const QString& titulo, const QString& texto,
                                                 std::initializer_list<Boton> botones,
                                                 QMessageBox::StandardButton porDefecto,
                                                 QMessageBox::StandardButton escape) {
  // A dialog's title bar: no minimise or maximise button.
  QMessageBox caja(icono, titulo, texto, QMessageBox::NoButton, Dueno(),
                   Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
  caja.setWindowIcon(QApplication::windowIcon());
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
    caja.setText(TextoMostrado(texto));
    if (auto* rejilla = qobject_cast<QGridLayout*>(caja.layout()))
      rejilla->addItem(new QSpacerItem(AnchoDelTitulo(caja), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                       rejilla->rowCount(), 0, 1, rejilla->columnCount());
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
