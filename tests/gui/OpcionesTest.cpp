// The options window: defaults, the type switch, the Enter chain, the
// checks and the save.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include "Escritorio.h"
#include "dialogs/FrmMovOpc.h"
#include "platform/qt/Twips.h"

namespace velorina::prueba {
namespace {

// Adds two helpers: AbreOpciones opens the frame and the connection window through its menu entry,
// and Ini reads movi.ini back from the test directory.
class Opciones : public Escritorio {
 protected:
  FrmMovOpc* AbreOpciones() {
    Abre();
    Elige(MDIFormMovi::OpcConexion);
    return Ventana<FrmMovOpc>(MDIFormMovi::OpcConexion);
  }
  QByteArray Ini() {
    QFile f(QString::fromStdString(dir.ruta() + SEP + "movi.ini"));
    // A missing file yields the marker "(no existe)", so the same byte comparison covers both
    // absence and exact content.
    if (!f.open(QIODevice::ReadOnly)) return "(no existe)";
    // Raw bytes, so CRLF endings and character encoding are compared exactly as written.
    return f.readAll();
  }
};

TEST_F(Opciones, ValoresSinMoviIni) {
  // Defaults with nothing saved: SQL server listed first and selected, "(local)", "dbcon",
  // "tarnix", an empty masked password, the path button off and focus on the type combo.
  FrmMovOpc* f = AbreOpciones();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "Opciones");
  EXPECT_EQ(f->size(), QSize(Tw(6255), Tw(2805)));
  EXPECT_EQ(f->CboMot->count(), 2);
  EXPECT_EQ(f->CboMot->itemText(0), "SQL server");
  EXPECT_EQ(f->CboMot->itemText(1), "MSJET Access");
  EXPECT_EQ(f->CboMot->currentIndex(), 0);
  EXPECT_EQ(f->TxtSer->text(), "(local)");
  EXPECT_EQ(f->TxtBas->text(), "dbcon");
  EXPECT_EQ(f->TxtUsu->text(), "tarnix");
  EXPECT_EQ(f->TxtPwd->text(), "");
  EXPECT_EQ(f->TxtPwd->echoMode(), QLineEdit::Password);
  EXPECT_EQ(f->LbSer->text(), "Servidor:");
  EXPECT_FALSE(f->CmdPath->isEnabled());
  EXPECT_EQ(Foco(), f->CboMot);
  EXPECT_EQ(f->Tag, "1");
  EXPECT_EQ(f->TxtSer->geometry(), QRect(Tw(1440), Tw(450), Tw(4215), Tw(315)));
  // maxLength caps typing at 250, 100, 100 and 50 characters for server, base, user and password.
  EXPECT_EQ(f->TxtSer->maxLength(), 250);
  EXPECT_EQ(f->TxtBas->maxLength(), 100);
  EXPECT_EQ(f->TxtUsu->maxLength(), 100);
  EXPECT_EQ(f->TxtPwd->maxLength(), 50);
  EXPECT_EQ(f->Command1->text(), "&Aceptar");
  EXPECT_EQ(f->Command2->text(), "&Salir");
}

TEST_F(Opciones, ValoresGuardados) {
  struct Caso {
    const char* tipo;
    int posicion;
    const char* etiqueta;
  };
  // Only "JET", with or without surrounding blanks, selects Access; lowercase "jet" and "SQL" both
  // land on the SQL server entry. The other fields are shown as saved either way.
  for (const Caso& c : {Caso{"JET", 1, "Ubicación:"}, Caso{" JET ", 1, "Ubicación:"}, Caso{"jet", 0, "Servidor:"},
                        Caso{"SQL", 0, "Servidor:"}}) {
    SCOPED_TRACE(c.tipo);
    // cfg is filled before opening because the form takes its values when it is created.
    cfg.CnnCargada = true;
    cfg.CnnTipo = c.tipo;
    cfg.CnnServidor = "/srv/datos/";
    cfg.CnnBase = "base";
    cfg.CnnUsuario = "yo";
    cfg.CnnClave = "secreta";
    FrmMovOpc* f = AbreOpciones();
    EXPECT_EQ(f->CboMot->currentIndex(), c.posicion);
    EXPECT_EQ(f->LbSer->text(), c.etiqueta);
    EXPECT_EQ(f->CmdPath->isEnabled(), c.posicion == 1);
    EXPECT_EQ(f->TxtSer->text(), "/srv/datos/");
    EXPECT_EQ(f->TxtBas->text(), "base");
    EXPECT_EQ(f->TxtUsu->text(), "yo");
    EXPECT_EQ(f->TxtPwd->text(), "secreta");
    // Called by hand so that the next case opens a fresh frame with its own cfg; gtest still runs
    // TearDown once more after the test body.
    TearDown();
  }
}

// A type switch replaces server and base with that type's defaults (Access: empty location and
// BaseAccess(); SQL: "(local)" and "dbcon"), while the user and password typed earlier stay.
TEST_F(Opciones, CambioDeTipoPoneSusValoresYConservaUsuarioYClave) {
  FrmMovOpc* f = AbreOpciones();
  Escribe(f->TxtUsu, "ana");
  Escribe(f->TxtPwd, "x");
  Escribe(f->TxtSer, "servidor");
  f->CboMot->setFocus();
  // The selection is moved by keyboard, as a user would do it.
  QTest::keyClick(f->CboMot, Qt::Key_Down);
  EXPECT_EQ(f->CboMot->currentIndex(), 1);
  EXPECT_EQ(f->LbSer->text(), "Ubicación:");
  EXPECT_EQ(f->TxtSer->text(), "");
  EXPECT_EQ(f->TxtBas->text(), FrmMovOpc::BaseAccess());
  // The exact name is not fixed here beyond the dbcon prefix and the .mdb suffix.
  EXPECT_TRUE(f->TxtBas->text().startsWith("dbcon") && f->TxtBas->text().endsWith(".mdb"));
  EXPECT_TRUE(f->CmdPath->isEnabled());
  EXPECT_EQ(f->TxtUsu->text(), "ana");
  EXPECT_EQ(f->TxtPwd->text(), "x");
  QTest::keyClick(f->CboMot, Qt::Key_Up);
  EXPECT_EQ(f->LbSer->text(), "Servidor:");
  EXPECT_EQ(f->TxtSer->text(), "(local)");
  EXPECT_EQ(f->TxtBas->text(), "dbcon");
  EXPECT_FALSE(f->CmdPath->isEnabled());
  EXPECT_EQ(f->TxtUsu->text(), "ana");
}

// Enter walks focus CboMot, TxtSer, TxtBas, TxtUsu, TxtPwd, Command1 without changing any text.
TEST_F(Opciones, IntroRecorreLosCamposYNoAcepta) {
  FrmMovOpc* f = AbreOpciones();
  ASSERT_EQ(Foco(), f->CboMot);
  QTest::keyClick(f->CboMot, Qt::Key_Return);
  EXPECT_EQ(Foco(), f->TxtSer);
  QWidget* siguiente[] = {f->TxtBas, f->TxtUsu, f->TxtPwd, f->Command1};
  QLineEdit* campos[] = {f->TxtSer, f->TxtBas, f->TxtUsu, f->TxtPwd};
  for (int i = 0; i < 4; ++i) {
    const QString antes = campos[i]->text();
    QTest::keyClick(Foco(), Qt::Key_Return);
    EXPECT_EQ(campos[i]->text(), antes);
    EXPECT_EQ(Foco(), siguiente[i]);
  }
  // After the whole chain there is still no file: Enter in a field only moves focus.
  EXPECT_EQ(Ini(), "(no existe)");
  // A further Enter presses the focused button.
  QTest::keyClick(Foco(), Qt::Key_Return);
  // Saved with the defaults: type key SQL and an empty password line.
  EXPECT_EQ(Ini(), "{TYPE}=SQL\r\n{SERVER}=(local)\r\n{DBNAME}=dbcon\r\n{USERNAME}=tarnix\r\n{PASSWORD}=\r\n");
}

// Each case must raise exactly one warning box with only OK, the given text and title, and move
// focus to the field at fault. The checks run type, then server or location, then user, so each
// case fixes the failures of the one before.
TEST_F(Opciones, ComprobacionesEnOrden) {
  struct Caso {
    int tipo;
    const char* servidor;
    const char* usuario;
    const char* mensaje;
    const char* titulo;
    const char* foco;
  };
  // The titles differ in case between the first case and the rest, and the missing-directory text
  // ends in a blank; both are matched exactly.
  const Caso casos[] = {
      {-1, "x", "x", "Debe seleccionar el tipo de conexión !", "Mensaje de Validación", "CboMot"},
      {0, "", "", "Falta el nombre del SERVIDOR", "Mensaje de validación", "TxtSer"},
      {0, "srv", "", "Falta el nombre del Usuario", "Mensaje de validación", "TxtUsu"},
      {1, "", "", "Falta el directorio de datos ", "Mensaje de validación", "TxtSer"},
      {1, "/no/existe/nada", "", "Directorio de datos no existe!", "Directorio Incorrecto", "TxtSer"},
  };
  FrmMovOpc* f = AbreOpciones();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.mensaje);
    Cajas().clear();
    // Index -1 leaves the combo with no selection, which is the no-type case.
    f->CboMot->setCurrentIndex(c.tipo);
    f->TxtSer->setText(c.servidor);
    f->TxtUsu->setText(c.usuario);
    // Focus is moved away first, so the focus check shows that the failing check put it there.
    f->Command2->setFocus();
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    ASSERT_EQ(Cajas().size(), 1u);
    EXPECT_EQ(Cajas()[0].texto, c.mensaje);
    EXPECT_EQ(Cajas()[0].titulo, c.titulo);
    EXPECT_EQ(Cajas()[0].icono, QMessageBox::Warning);
    EXPECT_EQ(Cajas()[0].botones, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    EXPECT_EQ(Foco()->objectName(), c.foco);
  }
  // No case gets past the checks, so movi.ini is never written.
  EXPECT_EQ(Ini(), "(no existe)");
}

// A server made only of blanks passes and is saved unchanged, and a password containing '=' is
// written verbatim. Saving twice writes the same bytes with no box, puts focus back in TxtSer and
// keeps the window open.
TEST_F(Opciones, GuardaSqlConBlancosYDosVeces) {
  FrmMovOpc* f = AbreOpciones();
  Escribe(f->TxtSer, "   ");
  Escribe(f->TxtBas, "contable");
  Escribe(f->TxtPwd, "cl=ve");
  for (int vez = 0; vez < 2; ++vez) {
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    EXPECT_TRUE(Cajas().empty());
    EXPECT_EQ(Ini(), "{TYPE}=SQL\r\n{SERVER}=   \r\n{DBNAME}=contable\r\n{USERNAME}=tarnix\r\n{PASSWORD}=cl=ve\r\n");
    EXPECT_EQ(Foco(), f->TxtSer);
    EXPECT_EQ(marco->Forma(MDIFormMovi::OpcConexion), f);
  }
  // Saving also updates the shared cfg in memory.
  EXPECT_TRUE(cfg.CnnCargada);
  EXPECT_EQ(cfg.CnnTipo, "SQL");
  EXPECT_EQ(cfg.CnnServidor, "   ");
  EXPECT_EQ(cfg.CnnClave, "cl=ve");
}

// An Access location typed without a trailing separator gets SEP appended on save, in the field,
// in the file and in cfg.
TEST_F(Opciones, GuardaJetConSeparadorAgregado) {
  const std::string datos = dir.ruta() + SEP + "datos";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(datos)));
  FrmMovOpc* f = AbreOpciones();
  f->CboMot->setFocus();
  QTest::keyClick(f->CboMot, Qt::Key_Down);
  Escribe(f->TxtSer, QString::fromStdString(datos));
  QTest::mouseClick(f->Command1, Qt::LeftButton);
  EXPECT_TRUE(Cajas().empty());
  EXPECT_EQ(f->TxtSer->text().toStdString(), datos + SEP);
  // The base is whatever BaseAccess() gives, turned into Latin-1 bytes to compare with the file.
  const QByteArray esperado = "{TYPE}=JET\r\n{SERVER}=" + QByteArray::fromStdString(datos + SEP) + "\r\n{DBNAME}=" +
                              FrmMovOpc::BaseAccess().toLatin1() + "\r\n{USERNAME}=tarnix\r\n{PASSWORD}=\r\n";
  EXPECT_EQ(Ini(), esperado);
  EXPECT_EQ(cfg.CnnTipo, "JET");
  EXPECT_EQ(cfg.CnnServidor, datos + SEP);
}

// The existence check expands wildcards: "dat*" matches the datos folder, so validation passes and
// the file is written.
TEST_F(Opciones, UnComodinQueEncuentraAlgoPasa) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.ruta() + SEP + "datos")));
  FrmMovOpc* f = AbreOpciones();
  f->CboMot->setCurrentIndex(1);
  f->TxtSer->setText(QString::fromStdString(dir.ruta() + SEP + "dat*"));
  QTest::mouseClick(f->Command1, Qt::LeftButton);
  EXPECT_TRUE(Cajas().empty());
  EXPECT_NE(Ini(), "(no existe)");
}

// Brackets are ordinary characters: an existing folder with them passes, and
// one that does not exist fails even when the brackets, read as a class,
// would match another folder.
TEST_F(Opciones, DirectorioConCorchetes) {
  const QString base = QString::fromStdString(dir.ruta() + SEP);
  ASSERT_TRUE(QDir().mkpath(base + "datos [2024]"));
  ASSERT_TRUE(QDir().mkpath(base + "datos 9"));
  FrmMovOpc* f = AbreOpciones();
  f->CboMot->setCurrentIndex(1);
  // "datos [9]" would match the folder "datos 9" if the brackets were a character class, yet it
  // must be rejected.
  Escribe(f->TxtSer, base + "datos [9]");
  QTest::mouseClick(f->Command1, Qt::LeftButton);
  ASSERT_EQ(Cajas().size(), 1u);
  EXPECT_EQ(Cajas()[0].texto, "Directorio de datos no existe!");
  EXPECT_EQ(Ini(), "(no existe)");
  Cajas().clear();
  Escribe(f->TxtSer, base + "datos [2024]");
  QTest::mouseClick(f->Command1, Qt::LeftButton);
  EXPECT_TRUE(Cajas().empty());
  // The accepted path keeps its brackets and gets SEP appended, in the field and in cfg.
  EXPECT_EQ(f->TxtSer->text(), base + "datos [2024]" + QLatin1Char(SEP));
  EXPECT_EQ(cfg.CnnServidor, dir.ruta() + SEP + "datos [2024]" + SEP);
}

// Clears a line and types into it, any character (keyClicks knows ASCII only).
void Teclea(QLineEdit* w, const QString& texto) {
  w->setFocus();
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_Delete);
  // A key event with Key_unknown and the character as its text lets QLineEdit insert that
  // character from the text alone, so Ñ and € arrive as typed.
  for (QChar ch : texto) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The window and `velorina-export conexion` given the same values write the
// same bytes.
TEST_F(Opciones, MismoArchivoQueLaLineaDeOrdenes) {
  const QString corchetes = QString::fromStdString(dir.ruta() + SEP + "datos [2024]");
  ASSERT_TRUE(QDir().mkpath(corchetes));
  struct Caso {
    const char* nombre;
    int tipo;
    QString servidor, base, usuario, clave;
    QStringList args;  // besides --ini
  };
  // A data directory of exactly the field's 250 characters: saved with its
  // separator by both.
  QString limite = QString::fromStdString(dir.ruta() + SEP);
  while (limite.size() < 250) limite += QString(std::min<qsizetype>(100, 250 - limite.size()), QLatin1Char('d')) + "/";
  // The loop adds runs of up to 100 'd' characters, each followed by '/'; the last '/' is dropped
  // and 'e' pads the rest. From a 40-character base: 141, 242, 251, then chop gives 250. From 149
  // the sum lands on 250, chop gives 249, and one 'e' restores 250.
  limite.chop(1);
  while (limite.size() < 250) limite += QLatin1Char('e');
  ASSERT_EQ(limite.size(), 250);
  // The nested folders must exist for the location to pass validation.
  ASSERT_TRUE(QDir().mkpath(limite));
  const Caso casos[] = {
      {"jet al límite", 1, limite, "b", "tarnix", "",
       {"--tipo", "jet", "--ubicacion", limite, "--base", "b", "--usuario", "tarnix"}},
      {"sql", 0, "srv\\inst", "contabilidad", "Núñez", "cl=ve €",
       {"--tipo", "sql", "--servidor", "srv\\inst", "--base", "contabilidad", "--usuario", "Núñez"}},
      {"jet", 1, corchetes, "dbcon26.mdb", "tarnix", "",
       {"--tipo", "jet", "--ubicacion", corchetes, "--base", "dbcon26.mdb", "--usuario", "tarnix"}},
  };
  FrmMovOpc* f = AbreOpciones();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    f->CboMot->setCurrentIndex(c.tipo);
    // Typing goes through key events, so maxLength applies; the 250-character path just fits.
    Teclea(f->TxtSer, c.servidor);
    Teclea(f->TxtBas, c.base);
    Teclea(f->TxtUsu, c.usuario);
    Teclea(f->TxtPwd, c.clave);
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    EXPECT_TRUE(Cajas().empty());
    const QByteArray ventana = Ini();

    const QString otro = QString::fromStdString(dir.ruta() + SEP + "otro.ini");
    QProcess p;
    // VELORINA_EXPORT is the tool's path, given at build time; it writes to otro.ini so the
    // window's movi.ini stays for comparison.
    p.start(QStringLiteral(VELORINA_EXPORT), QStringList{"conexion"} + c.args + QStringList{"--ini", otro});
    ASSERT_TRUE(p.waitForStarted());
    // The password is not among the arguments: it goes in on standard input as one UTF-8 line, and
    // closing the write channel ends the input.
    p.write((c.clave + "\n").toUtf8());
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished());
    // On failure, the tool's standard error is printed with the assertion.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile escrito(otro);
    ASSERT_TRUE(escrito.open(QIODevice::ReadOnly));
    // Byte equality covers CRLF endings, the encoding of Ñ and €, and the separator added after
    // the location.
    EXPECT_EQ(escrito.readAll(), ventana);
    EXPECT_TRUE(ventana.startsWith(c.tipo == 0 ? "{TYPE}=SQL\r\n" : "{TYPE}=JET\r\n"));
  }
}

TEST_F(Opciones, BuscarTomaElDirectorioDelArchivo) {
  FrmMovOpc* f = AbreOpciones();
  f->CboMot->setCurrentIndex(1);
  auto& guion = DialogoArchivo::guion();
  // Cancelling a browse, the first of a new window or a later one, keeps
  // what the field holds.
  f->TxtSer->setText("algo");
  // One scripted answer is used per click: cancel, a chosen file, cancel.
  guion.respuestas = {std::nullopt, QString("/srv/conta/dbcon26.mdb"), std::nullopt};
  QTest::mouseClick(f->CmdPath, Qt::LeftButton);
  EXPECT_EQ(f->TxtSer->text(), "algo");
  // A cancel keeps the text and puts focus back in the field.
  EXPECT_EQ(Foco(), f->TxtSer);
  QTest::mouseClick(f->CmdPath, Qt::LeftButton);
  // A chosen file gives its directory, with trailing separator, as the location, and the base
  // becomes BaseAccess().
  EXPECT_EQ(f->TxtSer->text(), "/srv/conta/");
  EXPECT_EQ(f->TxtBas->text(), FrmMovOpc::BaseAccess());
  f->TxtSer->setText("otro");
  QTest::mouseClick(f->CmdPath, Qt::LeftButton);
  EXPECT_EQ(f->TxtSer->text(), "otro");
  ASSERT_EQ(Dialogos().size(), 3u);
  EXPECT_EQ(Dialogos()[0].modo, DialogoArchivo::Modo::Abrir);
  EXPECT_EQ(Dialogos()[0].DialogTitle, "Buscar Archivos");
  EXPECT_EQ(Dialogos()[0].Filter, "Bases de Datos de Microsoft Access (*.mdb)|*.mdb");
  // When the field is not an existing folder, the dialog starts in the application's directory.
  EXPECT_EQ(Dialogos()[0].InitDir, QCoreApplication::applicationDirPath());  // "algo" is not there
  // A folder that is there: the dialog starts in it.
  const QString carpeta = QString::fromStdString(dir.ruta() + SEP);
  f->TxtSer->setText(carpeta);
  guion.respuestas = {std::nullopt};
  QTest::mouseClick(f->CmdPath, Qt::LeftButton);
  ASSERT_EQ(Dialogos().size(), 4u);
  // With an existing folder in the field, the dialog starts there, exactly as typed.
  EXPECT_EQ(Dialogos()[3].InitDir, carpeta);
}

// Choosing the open options entry again, after another window came to the front, only reactivates
// it; the unsaved edit survives.
TEST_F(Opciones, ActivarDeNuevoNoCambiaNada) {
  FrmMovOpc* f = AbreOpciones();
  Escribe(f->TxtUsu, "luis");
  Elige(MDIFormMovi::OpcCreditos);
  Elige(MDIFormMovi::OpcConexion);
  EXPECT_EQ(marco->Area->activeSubWindow()->widget(), f);
  EXPECT_EQ(f->TxtUsu->text(), "luis");
}

// Salir destroys the window once deferred deletes are flushed and clears the frame's slot for it.
TEST_F(Opciones, SalirDescargaLaVentana) {
  FrmMovOpc* f = AbreOpciones();
  QPointer<FrmMovOpc> vigia = f;
  QTest::mouseClick(f->Command2, Qt::LeftButton);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(vigia.isNull());
  EXPECT_EQ(marco->Forma(MDIFormMovi::OpcConexion), nullptr);
}

}  // namespace
}  // namespace velorina::prueba
