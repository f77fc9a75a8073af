/*
 * Builds the "Opciones" window and moves the connection settings between its fields and cfg_. The
 * constructor lays out the widgets in tab order and sends Enter in the five fields to eventFilter.
 * Activacion fills the fields once: first from the defaults, then from cfg_ when a connection was
 * loaded. Choosing a type in CboMot puts back that type's defaults. CmdPath picks an Access file
 * and keeps only its folder. Command1_Click checks the fields, saves them through GrabaConexion
 * and emits ConexionGrabada only after a save that was not aborted.
 */
#include "FrmMovOpc.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "../platform/Texto.h"
#include "../platform/qt/CajaMensaje.h"
#include "../platform/qt/Twips.h"
#include "../settings/Opciones.h"
#include "Apariencia.h"

namespace velorina {

namespace {

// A one-line field at x 1440 twips, 4215 wide and 315 tall, placed at height y; largo caps how
// many characters can be typed.
QLineEdit* Caja(QWidget* padre, const char* nombre, int y, int largo) {
  auto* t = new QLineEdit(padre);
  t->setObjectName(QLatin1String(nombre));
  t->setGeometry(TwRect(1440, y, 4215, 315));
  t->setMaxLength(largo);
  return t;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

FrmMovOpc::FrmMovOpc(MdMovi& cfg, Interlocutor& interlocutor, QWidget* padre)
    : FormaHija(padre), cfg_(cfg), interlocutor_(interlocutor) {
  setObjectName(QStringLiteral("FrmMovOpc"));
  setWindowTitle(QStringLiteral("Opciones"));
  // 6255 twips is also the width LbIni is given below, less a 240 margin on each side.
  AplicaApariencia(this, 6255, 2805);

  // Created in tab order.
  CboMot = new QComboBox(this);
  CboMot->setObjectName(QStringLiteral("CboMot"));
  CboMot->setGeometry(TwRect(1440, 120, 2415, 315));
  TxtSer = Caja(this, "TxtSer", 450, kLargoServidor);
  TxtBas = Caja(this, "TxtBas", 780, kLargoBase);
  TxtUsu = Caja(this, "TxtUsu", 1110, kLargoUsuario);
  TxtPwd = Caja(this, "TxtPwd", 1440, kLargoClave);
  TxtPwd->setEchoMode(QLineEdit::Password);
  Command1 = Boton(this, "Command1", QStringLiteral("&Aceptar"), TwRect(1440, 2040, 1335, 375));
  Command2 = Boton(this, "Command2", QStringLiteral("&Salir"), TwRect(4320, 2040, 1335, 375));
  CmdPath = Boton(this, "CmdPath", QStringLiteral("..."), TwRect(5760, 450, 375, 315));
  // Only the Access type uses a file, so the browse button starts disabled; CboMot_Click enables
  // it when index 1 is chosen.
  CmdPath->setEnabled(false);
  Label1 = Etiqueta(this, "Label1", QStringLiteral("Tipo:"), 240, 120, 1440);
  LbSer = Etiqueta(this, "LbSer", QStringLiteral("Servidor:"), 240, 450, 1440);
  Label3 = Etiqueta(this, "Label3", QStringLiteral("Base de datos:"), 240, 780, 1440);
  Label4 = Etiqueta(this, "Label4", QStringLiteral("Usuario:"), 240, 1110, 1440);
  Label5 = Etiqueta(this, "Label5", QStringLiteral("Contraseña:"), 240, 1440, 1440);
  // The settings file may be beside the program or in the user's folder:
  // the window says which one it writes.
  const QString ini = Q(RutaIni(cfg_));
  LbIni = Etiqueta(this, "LbIni", QString(), 240, 2475);
  // 6255 - 2 * 240 = 5775 twips, so the label spans the window less its two side margins.
  LbIni->setFixedWidth(Tw(6255 - 2 * 240));
  // A long path is cut in the middle with an ellipsis to fit that width, so its start and the file
  // name both stay visible.
  LbIni->setText(LbIni->fontMetrics().elidedText(QStringLiteral("Archivo: ") + ini, Qt::ElideMiddle, LbIni->width()));
  LbIni->setToolTip(ini);
  // As tall as its text, descenders included (it was sized while empty).
  LbIni->setFixedHeight(LbIni->sizeHint().height());
  // Each label on its field's baseline.
  const std::pair<QLabel*, QWidget*> pares[] = {
      {Label1, CboMot}, {LbSer, TxtSer}, {Label3, TxtBas}, {Label4, TxtUsu}, {Label5, TxtPwd}};
  for (const auto& [rotulo, campo] : pares) AlineaCon(rotulo, campo);

  // Enter in any of these five fields goes to eventFilter below; the buttons are not filtered, so
  // Enter on them keeps its usual effect.
  for (QWidget* w : {static_cast<QWidget*>(CboMot), static_cast<QWidget*>(TxtSer), static_cast<QWidget*>(TxtBas),
                     static_cast<QWidget*>(TxtUsu), static_cast<QWidget*>(TxtPwd)})
    w->installEventFilter(this);

  connect(CboMot, &QComboBox::currentIndexChanged, this, [this] { CboMot_Click(); });
  connect(CmdPath, &QPushButton::clicked, this, [this] { CmdPath_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  // Salir closes without saving anything.
  connect(Command2, &QPushButton::clicked, this, [this] { CierraForma(); });
}

// The default database name for the Access type, the same one CboMot_Click puts in TxtBas when
// index 1 is chosen.
QString FrmMovOpc::BaseAccess() { return Q(BasePorDefecto(TipoConexion::JET)); }

void FrmMovOpc::Activacion() {
  // Once the window has started, activating it again keeps whatever was typed.
  if (Iniciada()) return;
  // Filled while hidden, so the type switch leaves the other fields alone.
  CboMot->setVisible(false);
  CboMot->clear();
  CboMot->addItem(QStringLiteral("SQL server"));
  CboMot->addItem(QStringLiteral("MSJET Access"));
  CboMot->setCurrentIndex(0);
  CboMot->setVisible(true);

  TxtSer->setText(Q(ServidorPorDefecto(TipoConexion::SQL)));
  TxtBas->setText(Q(BasePorDefecto(TipoConexion::SQL)));
  TxtUsu->setText(QLatin1String(kUsuarioPorDefecto));

  // Saved settings replace the defaults. Any type other than "JET" (after trimming) stays as SQL
  // server. The switch to index 1 happens while the list is visible, so CboMot_Click runs: it sets
  // the label and the browse button and resets server and base to the JET defaults, which the next
  // lines then overwrite with the saved values. The password is only ever filled from cfg_.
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
  // While the list is hidden, clear(), addItem and setCurrentIndex in Activacion also fire
  // currentIndexChanged; none of them may reset the fields.
  if (CboMot->isHidden()) return;
  const bool jet = CboMot->currentIndex() == 1;
  const TipoConexion tipo = jet ? TipoConexion::JET : TipoConexion::SQL;
  LbSer->setText(jet ? QStringLiteral("Ubicación:") : QStringLiteral("Servidor:"));
  TxtSer->setText(Q(ServidorPorDefecto(tipo)));
  TxtBas->setText(Q(BasePorDefecto(tipo)));
  // Every type change replaces server and base with that type's defaults and discards what was
  // typed.
  CmdPath->setEnabled(jet);
  // The label is resized to fit "Ubicación:" or "Servidor:".
  LbSer->adjustSize();
}

bool FrmMovOpc::eventFilter(QObject* objeto, QEvent* evento) {
  // Only Return and keypad Enter are handled here; every other event goes to the base class.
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
    // On the password field, Enter moves to Aceptar only when it is enabled; otherwise the focus
    // stays put, but the key is still consumed.
    if (Command1->isEnabled()) Command1->setFocus();
  } else {
    return FormaHija::eventFilter(objeto, evento);
  }
  return true;
}

void FrmMovOpc::CmdPath_Click() {
  // If any step ends in Abortado, the later steps are skipped and the handler returns quietly.
  Guardia g(interlocutor_);
  try {
    g.Paso([&] {
      // From the folder the field names when it is there, else beside the program.
      const QString carpeta = TxtSer->text().trimmed();
      // A trimmed field that names an existing folder opens the dialog there; an empty field or a
      // path that is not a folder opens it in the program's folder.
      Cmd1.InitDir = !carpeta.isEmpty() && QFileInfo(carpeta).isDir() ? carpeta : QCoreApplication::applicationDirPath();
      Cmd1.Filter = QStringLiteral("Bases de Datos de Microsoft Access (*.mdb)|*.mdb");
      Cmd1.DialogTitle = QStringLiteral("Buscar Archivos");
    });
    // A cancel leaves the field as it was.
    bool elegido = false;
    g.Paso([&] { elegido = Cmd1.ShowOpen(this); });
    if (elegido) g.Paso([&] {
      const QString nombre = Cmd1.FileName;
      // A chosen name that is blank clears the field.
      if (nombre.trimmed().isEmpty()) {
        TxtSer->clear();
        return;
      }
      // Only the folder is kept, up to and including the last SEP: for folder + SEP + file name,
      // the field gets folder + SEP. A name with no SEP leaves the field as it was.
      const int p = nombre.lastIndexOf(QLatin1Char(SEP));
      if (p >= 0) TxtSer->setText(nombre.left(p + 1));
    });
    g.Paso([&] { TxtSer->setFocus(); });
  } catch (const Abortado&) {
  }
}

void FrmMovOpc::Rechaza(const QString& texto, const QString& titulo, QWidget* foco) {
  CajaMensaje::Advertencia(texto, titulo);
  // The focus returns once the message box has closed, so the user lands on the field to correct.
  foco->setFocus();
}

void FrmMovOpc::Command1_Click() {
  std::optional<TipoConexion> tipo;
  // Index 0 is SQL server and 1 is Access. With no item chosen (index -1), tipo stays empty and
  // ChecaOpciones gets nullopt.
  if (CboMot->currentIndex() >= 0) tipo = CboMot->currentIndex() == 0 ? TipoConexion::SQL : TipoConexion::JET;
  // A result names the field at fault. The database name and password are not passed to the check.
  if (auto r = ChecaOpciones(tipo, TxtSer->text().toStdString(), TxtUsu->text().toStdString())) {
    // Any field other than Tipo or Servidor maps to the user field.
    QWidget* campo = r->campo == CampoOpcion::Tipo ? static_cast<QWidget*>(CboMot)
                     : r->campo == CampoOpcion::Servidor ? static_cast<QWidget*>(TxtSer)
                                                          : static_cast<QWidget*>(TxtUsu);
    return Rechaza(Q(r->mensaje), Q(r->titulo), campo);
  }

  Guardia g(interlocutor_);
  try {
    // Saved as computed: a field full to its limit would cut the separator.
    std::string servidor = TxtSer->text().toStdString();
    g.Paso([&] {
      servidor = ServidorAGrabar(*tipo, TxtSer->text().toStdString());
      // The field is rewritten only when the saved form differs, so it shows what is about to be
      // written.
      if (Q(servidor) != TxtSer->text()) TxtSer->setText(Q(servidor));
    });
    // GrabaConexion asks on its own failures and tells when the user aborted.
    if (!GrabaConexion(cfg_, *tipo, servidor,
                       TxtBas->text().toStdString(), TxtUsu->text().toStdString(), TxtPwd->text().toStdString(),
                       interlocutor_))
      return;
    emit ConexionGrabada();
    g.Paso([&] { TxtSer->setFocus(); });
  } catch (const Abortado&) {
  }
}

}  // namespace velorina
