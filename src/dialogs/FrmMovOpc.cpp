#include "FrmMovOpc.h"

#include <glob.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "../platform/Fecha.h"
#include "../platform/Texto.h"
#include "../platform/qt/CajaMensaje.h"
#include "../platform/qt/Twips.h"
#include "Apariencia.h"

namespace velorina {

namespace {

QLineEdit* Caja(QWidget* padre, const char* nombre, int y, int largo) {
  auto* t = new QLineEdit(padre);
  t->setObjectName(QLatin1String(nombre));
  t->setGeometry(TwRect(1440, y, 4215, 315));
  t->setMaxLength(largo);
  return t;
}

// Anything in the file system matching the text, directories included;
// wildcards allowed.
bool ExisteAlgo(const QString& texto) {
  glob_t g{};
  const int r = ::glob(texto.toLocal8Bit().constData(), GLOB_NOSORT, nullptr, &g);
  const bool hay = r == 0 && g.gl_pathc > 0;
  ::globfree(&g);
  return hay;
}

}  // namespace

FrmMovOpc::FrmMovOpc(MdMovi& cfg, Interlocutor& interlocutor, QWidget* padre)
    : FormaHija(padre), cfg_(cfg), interlocutor_(interlocutor) {
  setObjectName(QStringLiteral("FrmMovOpc"));
  setWindowTitle(QStringLiteral("Opciones"));
  AplicaApariencia(this, 6255, 2805);

  // Created in tab order.
  CboMot = new QComboBox(this);
  CboMot->setObjectName(QStringLiteral("CboMot"));
  CboMot->setGeometry(TwRect(1440, 120, 2415, 315));
  TxtSer = Caja(this, "TxtSer", 450, 250);
  TxtBas = Caja(this, "TxtBas", 780, 100);
  TxtUsu = Caja(this, "TxtUsu", 1110, 100);
  TxtPwd = Caja(this, "TxtPwd", 1440, 50);
  TxtPwd->setEchoMode(QLineEdit::Password);
  Command1 = Boton(this, "Command1", QStringLiteral("&Aceptar"), TwRect(1440, 2040, 1335, 375));
  Command2 = Boton(this, "Command2", QStringLiteral("&Salir"), TwRect(4320, 2040, 1335, 375));
  CmdPath = Boton(this, "CmdPath", QStringLiteral("..."), TwRect(5760, 450, 375, 315));
  CmdPath->setEnabled(false);
  Label1 = Etiqueta(this, "Label1", QStringLiteral("Tipo:"), 240, 120, 1440);
  LbSer = Etiqueta(this, "LbSer", QStringLiteral("Servidor:"), 240, 450, 1440);
  Label3 = Etiqueta(this, "Label3", QStringLiteral("Base de datos:"), 240, 780, 1440);
  Label4 = Etiqueta(this, "Label4", QStringLiteral("Usuario:"), 240, 1110, 1440);
  Label5 = Etiqueta(this, "Label5", QStringLiteral("Contraseña:"), 240, 1440, 1440);

  for (QWidget* w : {static_cast<QWidget*>(CboMot), static_cast<QWidget*>(TxtSer), static_cast<QWidget*>(TxtBas),
                     static_cast<QWidget*>(TxtUsu), static_cast<QWidget*>(TxtPwd)})
    w->installEventFilter(this);

  connect(CboMot, &QComboBox::currentIndexChanged, this, [this] { CboMot_Click(); });
  connect(CmdPath, &QPushButton::clicked, this, [this] { CmdPath_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { CierraForma(); });
}

QString FrmMovOpc::BaseAccess() {
  return QStringLiteral("dbcon") + QString::fromStdString(FormatoAA(Hoy())) + QStringLiteral(".mdb");
}

void FrmMovOpc::Activacion() {
  if (Iniciada()) return;
  // Filled while hidden, so the type switch leaves the other fields alone.
  CboMot->setVisible(false);
  CboMot->clear();
  CboMot->addItem(QStringLiteral("SQL server"));
  CboMot->addItem(QStringLiteral("MSJET Access"));
  CboMot->setCurrentIndex(0);
  CboMot->setVisible(true);

  TxtSer->setText(QStringLiteral("(local)"));
  TxtBas->setText(QStringLiteral("dbcon"));
  TxtUsu->setText(QStringLiteral("tarnix"));

  if (cfg_.CnnCargada) {
    if (Trim(cfg_.CnnTipo) == "JET") CboMot->setCurrentIndex(1);
    TxtSer->setText(QString::fromStdString(cfg_.CnnServidor));
    TxtBas->setText(QString::fromStdString(cfg_.CnnBase));
    TxtUsu->setText(QString::fromStdString(cfg_.CnnUsuario));
    TxtPwd->setText(QString::fromStdString(cfg_.CnnClave));
  }
  CboMot->setFocus();
  Tag = QStringLiteral("1");
}

void FrmMovOpc::CboMot_Click() {
  if (CboMot->isHidden()) return;
  if (CboMot->currentIndex() == 1) {
    LbSer->setText(QStringLiteral("Ubicación:"));
    TxtSer->clear();
    TxtBas->setText(BaseAccess());
    CmdPath->setEnabled(true);
  } else {
    LbSer->setText(QStringLiteral("Servidor:"));
    TxtSer->setText(QStringLiteral("(local)"));
    TxtBas->setText(QStringLiteral("dbcon"));
    CmdPath->setEnabled(false);
  }
  LbSer->adjustSize();
}

bool FrmMovOpc::eventFilter(QObject* objeto, QEvent* evento) {
  if (evento->type() != QEvent::KeyPress) return FormaHija::eventFilter(objeto, evento);
  const int tecla = static_cast<QKeyEvent*>(evento)->key();
  if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter) return FormaHija::eventFilter(objeto, evento);

  // Enter walks the fields and stops on "Aceptar"; it never accepts by itself.
  if (objeto == CboMot) {
    TxtSer->setFocus();
  } else if (objeto == TxtSer) {
    TxtBas->setFocus();
  } else if (objeto == TxtBas) {
    TxtUsu->setFocus();
  } else if (objeto == TxtUsu) {
    TxtPwd->setFocus();
  } else if (objeto == TxtPwd) {
    if (Command1->isEnabled()) Command1->setFocus();
  } else {
    return FormaHija::eventFilter(objeto, evento);
  }
  return true;
}

void FrmMovOpc::CmdPath_Click() {
  Guardia g(interlocutor_);
  try {
    g.Paso([&] {
      Cmd1.InitDir = QCoreApplication::applicationDirPath();
      Cmd1.Filter = QStringLiteral("Bases de Datos de Microsoft Access (*.mdb)|*.mdb");
      Cmd1.DialogTitle = QStringLiteral("Buscar Archivos");
    });
    g.Paso([&] { Cmd1.ShowOpen(this); });
    g.Paso([&] {
      const QString nombre = Cmd1.FileName;
      if (nombre.trimmed().isEmpty()) {
        TxtSer->clear();
        return;
      }
      const int p = nombre.lastIndexOf(QLatin1Char(SEP));
      if (p >= 0) TxtSer->setText(nombre.left(p + 1));
    });
    g.Paso([&] { TxtSer->setFocus(); });
  } catch (const Abortado&) {
  }
}

void FrmMovOpc::Rechaza(const QString& texto, const QString& titulo, QWidget* foco) {
  CajaMensaje::Advertencia(texto, titulo);
  foco->setFocus();
}

void FrmMovOpc::Command1_Click() {
  const bool sql = CboMot->currentIndex() == 0;
  if (CboMot->currentIndex() < 0)
    return Rechaza(QStringLiteral("Debe seleccionar el tipo de conexión !"), QStringLiteral("Mensaje de Validación"),
                   CboMot);
  const QString validacion = QStringLiteral("Mensaje de validación");
  if (sql) {
    if (TxtSer->text().isEmpty()) return Rechaza(QStringLiteral("Falta el nombre del SERVIDOR"), validacion, TxtSer);
    if (TxtUsu->text().isEmpty()) return Rechaza(QStringLiteral("Falta el nombre del Usuario"), validacion, TxtUsu);
  } else {
    if (TxtSer->text().isEmpty()) return Rechaza(QStringLiteral("Falta el directorio de datos "), validacion, TxtSer);
    if (!ExisteAlgo(TxtSer->text()))
      return Rechaza(QStringLiteral("Directorio de datos no existe!"), QStringLiteral("Directorio Incorrecto"), TxtSer);
  }

  Guardia g(interlocutor_);
  try {
    g.Paso([&] {
      if (!sql && !TxtSer->text().endsWith(QLatin1Char(SEP))) TxtSer->setText(TxtSer->text() + QLatin1Char(SEP));
    });
    // GrabaConexion asks on its own failures and tells when the user aborted.
    if (!GrabaConexion(cfg_, sql ? TipoConexion::SQL : TipoConexion::JET, TxtSer->text().toStdString(),
                       TxtBas->text().toStdString(), TxtUsu->text().toStdString(), TxtPwd->text().toStdString(),
                       interlocutor_))
      return;
    g.Paso([&] { TxtSer->setFocus(); });
  } catch (const Abortado&) {
  }
}

}  // namespace velorina
