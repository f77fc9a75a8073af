// The main frame, its menu, start-up and the error prompt.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMessageBox>
#include <QTimer>

#include "Escritorio.h"
#include "app/Main.h"
#include "dialogs/FrmExport.h"
#include "dialogs/FrmMovOpc.h"
#include "platform/qt/Twips.h"

namespace velorina::prueba {
namespace {

using Marco = Escritorio;

// Checks the frame as Abre leaves it: caption, icon, grey client area and its size, and the
// Options menu captions in order.
TEST_F(Marco, TituloMenuYAreaCliente) {
  Abre();
  EXPECT_EQ(marco->windowTitle(), "Interface Velorina");
  EXPECT_FALSE(marco->windowIcon().isNull());
  // The pictures drawn from paquete/velorina.svg at build time, from 16 to 256 pixels.
  for (int lado : {16, 32, 48, 256}) {
    // availableSizes lists only the pixmaps the icon actually carries, not sizes it could scale
    // to, so each size here must be present as its own picture.
    EXPECT_TRUE(marco->windowIcon().availableSizes().contains(QSize(lado, lado))) << lado;
  }
  EXPECT_EQ(marco->Area->background().color(), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(marco->Area->size(), QSize(Tw(10230), Tw(6720)));
  // The captions, each with one access key marked.
  EXPECT_EQ(marco->Mnu01->title(), "&Opciones");
  QStringList items;
  // Separators have empty text, so they are recorded as "-" to keep their place; one separator is
  // expected between the export entries and Salir.
  for (QAction* a : marco->Mnu01->actions()) items << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(items,
            QStringList({"Opciones de &Conexión", "Exportar Co&mprobantes", "Exportar C&réditos", "-", "&Salir"}));
}

// For each of the first three entries, the first choice must create a window with the matching
// title and Tag "1".
TEST_F(Marco, CadaVentanaSeAbreUnaSolaVez) {
  ConDatos();
  Abre();
  const char* titulos[] = {"Opciones", "Exportar Comprobantes", "Exportar Créditos"};
  for (int i = 0; i < 3; ++i) {
    Elige(i);
    FormaHija* primera = marco->Forma(i);
    ASSERT_NE(primera, nullptr);
    EXPECT_EQ(primera->windowTitle(), titulos[i]);
    EXPECT_EQ(primera->Tag, "1");
  }
  // Three distinct choices give three subwindows, the baseline for the repeat check below.
  EXPECT_EQ(marco->Area->subWindowList().size(), 3);
  // Again: the options window comes to the front, no second copy.
  FormaHija* opciones = marco->Forma(0);
  // Choosing an open window again must give back the same pointer, keep the count at three and
  // make that window the active one.
  Elige(0);
  EXPECT_EQ(marco->Forma(0), opciones);
  EXPECT_EQ(marco->Area->subWindowList().size(), 3);
  EXPECT_EQ(marco->Area->activeSubWindow()->widget(), opciones);
  // The separator does nothing.
  marco->MnuOpc_Click(MDIFormMovi::OpcSeparador);
  EXPECT_EQ(marco->Area->subWindowList().size(), 3);
}

TEST_F(Marco, SalirCierraCadaVentanaYElMarco) {
  ConDatos();
  Abre();
  for (int i = 0; i < 3; ++i) Elige(i);
  auto* comprobantes = Ventana<FrmExport>(1);
  ASSERT_NE(comprobantes, nullptr);
  // QPointer nulls itself when its object is destroyed, so these can watch the three windows
  // through deletion without dangling.
  QPointer<FormaHija> vigia[3] = {marco->Forma(0), marco->Forma(1), marco->Forma(2)};
  Elige(MDIFormMovi::OpcSalir);
  // deleteLater only queues the deletion; flushing DeferredDelete events here makes the
  // destructions happen before the null checks.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(marco->isVisible());
  for (auto& v : vigia) EXPECT_TRUE(v.isNull());
  EXPECT_TRUE(marco->Area->subWindowList().isEmpty());
}

// Closing the frame itself, not through Salir, must destroy the open children too.
TEST_F(Marco, CerrarElMarcoCierraLasVentanas) {
  Abre();
  Elige(0);
  Elige(2);
  QPointer<FormaHija> opciones = marco->Forma(0);
  QPointer<FormaHija> creditos = marco->Forma(2);
  marco->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(opciones.isNull());
  EXPECT_TRUE(creditos.isNull());
}

TEST_F(Marco, ElCuadroDeCierreDescargaYLaSiguienteVezEmpiezaDeNuevo) {
  Abre();
  Elige(0);
  auto* opciones = Ventana<FrmMovOpc>(0);
  // An edit that must not survive: after reopening, the user field is back to "tarnix" instead of
  // "otro".
  opciones->TxtUsu->setText("otro");
  QPointer<FormaHija> vigia = opciones;
  marco->Area->activeSubWindow()->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(vigia.isNull());
  // The frame's slot for the options window is null once the form is gone, and the next choice
  // builds a fresh one.
  EXPECT_EQ(marco->Forma(0), nullptr);
  Elige(0);
  ASSERT_NE(Ventana<FrmMovOpc>(0), nullptr);
  EXPECT_EQ(Ventana<FrmMovOpc>(0)->TxtUsu->text(), "tarnix");
}

TEST_F(Marco, AvisoErrorEsUnaCajaDeAltoConAbortarPorDefecto) {
  // The scripted box gives back one button per call, in order, so the three calls map Retry,
  // Ignore and Abort to the three Respuesta values.
  CajaMensaje::guion().respuestas = {QMessageBox::Retry, QMessageBox::Ignore, QMessageBox::Abort};
  EXPECT_EQ(aviso.AvisoError(13, "Type mismatch"), Respuesta::Reintentar);
  EXPECT_EQ(aviso.AvisoError(13, "Type mismatch"), Respuesta::Ignorar);
  EXPECT_EQ(aviso.AvisoError(13, "Type mismatch"), Respuesta::Abortar);
  ASSERT_EQ(Cajas().size(), 3u);
  const auto& c = Cajas()[0];
  EXPECT_EQ(c.icono, QMessageBox::Critical);
  EXPECT_EQ(c.titulo, "Error No.13");
  EXPECT_EQ(c.texto, "Se ha producido un error: Type mismatch");
  EXPECT_EQ(c.botones, QList<QMessageBox::StandardButton>({QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}));
  // Captions pair by position with the buttons above, and Abort is the default button.
  EXPECT_EQ(c.textos, QStringList({"Anular", "Reintentar", "Omitir"}));
  EXPECT_EQ(c.porDefecto, QMessageBox::Abort);
}

// With the script off, the real box runs its own modal loop, so the key press must be queued
// first: singleShot(0) fires inside that loop, once the box is showing.
TEST_F(Marco, IntroEnLaCajaRealContestaAbortar) {
  CajaMensaje::guion().activo = false;
  QString titulo;
  QTimer::singleShot(0, [&] {
    auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(caja, nullptr);
    titulo = caja->windowTitle();
    // Return presses the default button, which must come back as Abortar.
    QTest::keyClick(caja, Qt::Key_Return);
  });
  EXPECT_EQ(aviso.AvisoError(53, "File not found"), Respuesta::Abortar);
  // The title captured inside the timer shows that the key went to this call's box.
  EXPECT_EQ(titulo, "Error No.53");
}

TEST_F(Marco, ArranqueSinMoviIni) {
  MdMovi m;
  // Given a directory without movi.ini, Main still shows the frame and leaves CnnCargada false
  // without any box.
  auto ventana = Main(m, aviso, QString::fromStdString(dir.ruta()));
  ASSERT_NE(ventana, nullptr);
  EXPECT_TRUE(ventana->isVisible());
  // The directory was passed without a trailing separator, yet RutaApp ends in SEP; the next test
  // passes one already and expects it not doubled.
  EXPECT_EQ(m.RutaApp, dir.ruta() + SEP);
  EXPECT_FALSE(m.CnnCargada);
  EXPECT_TRUE(Cajas().empty());
}

TEST_F(Marco, ArranqueConMoviIni) {
  QFile ini(QString::fromStdString(dir.ruta() + SEP + "movi.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // CRLF lines, an empty user, and a password value containing '=', which must be kept whole as
  // "a=b".
  ini.write("{TYPE}=JET\r\n{SERVER}=/datos/\r\n{DBNAME}=dbcon26.mdb\r\n{USERNAME}=\r\n{PASSWORD}=a=b\r\n");
  ini.close();
  MdMovi m;
  auto ventana = Main(m, aviso, QString::fromStdString(dir.ruta() + SEP));
  ASSERT_NE(ventana, nullptr);
  EXPECT_EQ(m.RutaApp, dir.ruta() + SEP);
  EXPECT_TRUE(m.CnnCargada);
  EXPECT_EQ(m.CnnTipo, "JET");
  EXPECT_EQ(m.CnnServidor, "/datos/");
  EXPECT_EQ(m.CnnClave, "a=b");
}

TEST_F(Marco, UnMoviIniVacioCuentaComoCargado) {
  QFile ini(QString::fromStdString(dir.ruta() + SEP + "movi.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // An empty file still counts as loaded, with empty fields and no box.
  ini.close();
  MdMovi m;
  auto ventana = Main(m, aviso, QString::fromStdString(dir.ruta()));
  ASSERT_NE(ventana, nullptr);
  EXPECT_TRUE(m.CnnCargada);
  EXPECT_EQ(m.CnnTipo, "");
  EXPECT_TRUE(Cajas().empty());
}

TEST_F(Marco, UnMoviIniQueNoEsUnArchivoNormalNoCuenta) {
  // A directory named movi.ini is not read as configuration and raises no box.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.ruta() + SEP + "movi.ini")));
  MdMovi m;
  auto ventana = Main(m, aviso, QString::fromStdString(dir.ruta()));
  ASSERT_NE(ventana, nullptr);
  EXPECT_FALSE(m.CnnCargada);
  EXPECT_TRUE(Cajas().empty());
}

}  // namespace
}  // namespace velorina::prueba

namespace velorina::prueba {
namespace {

// A picture of the frame with the three windows open, for a reviewer.
TEST_F(Marco, Captura) {
  ConDatos();
  Abre();
  for (int i = 0; i < 3; ++i) Elige(i);
  // Index 1 puts the options window in its Access layout, so the picture shows the location label
  // and the enabled path button.
  Ventana<FrmMovOpc>(MDIFormMovi::OpcConexion)->CboMot->setCurrentIndex(1);
  // Processing pending events lets layout and repaint settle before the grab.
  QApplication::processEvents();
  // VELORINA_CAPTURAS is a path given at build time; mkpath creates it if absent.
  const QString carpeta = QStringLiteral(VELORINA_CAPTURAS);
  ASSERT_TRUE(QDir().mkpath(carpeta));
  const QImage imagen = marco->grab().toImage();
  ASSERT_TRUE(imagen.save(carpeta + "/frame.png"));
  // grab scales by the device pixel ratio, so the image is the frame size times that ratio.
  EXPECT_EQ(imagen.size(), marco->size() * imagen.devicePixelRatio());
  // And each window whole.
  for (int i = 0; i < 3; ++i) {
    FormaHija* forma = marco->Forma(i);
    // Each file is named after the form's objectName.
    EXPECT_TRUE(forma->grab().save(carpeta + "/" + forma->objectName() + ".png"));
  }
  Captura(marco->Forma(MDIFormMovi::OpcConexion), "opciones");
}

}  // namespace
}  // namespace velorina::prueba
