// The main frame of a test: settings for a temporary application directory,
// the real prompt wired to scripted answers, and helpers that drive the
// windows as a person would.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "Fixtura.h"
#include "app/AvisoError.h"
#include "app/MDIFormMovi.h"
#include "dialogs/FormaHija.h"
#include "platform/qt/CajaMensaje.h"
#include "platform/qt/DialogoArchivo.h"
#include "platform/Texto.h"

namespace velorina::prueba {

class Escritorio : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& cajas = CajaMensaje::guion();
    cajas = {};
    cajas.activo = true;
    auto& archivos = DialogoArchivo::guion();
    archivos = {};
    archivos.activo = true;
    cfg.RutaApp = dir.ruta() + SEP;
  }
  void TearDown() override {
    if (marco) marco->close();
    marco.reset();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Settings for a SQLite data directory in the application directory.
  void ConDatos(const Fixtura& f = {}) { cfg = CreaDatosSqlite(f, dir.ruta()); }

  // The frame, shown and active.
  void Abre() {
    marco = std::make_unique<MDIFormMovi>(cfg, aviso);
    marco->show();
    QApplication::setActiveWindow(marco.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(marco.get()));
  }

  // Chooses a menu item with the mouse: the menu bar's "Opciones", then the item.
  void Elige(int indice) {
    QMenuBar* barra = marco->menuBar();
    QTest::mouseClick(barra, Qt::LeftButton, {}, barra->actionGeometry(marco->Mnu01->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(marco->Mnu01));
    QTest::mouseClick(marco->Mnu01, Qt::LeftButton, {}, marco->Mnu01->actionGeometry(marco->MnuOpc[indice]).center());
    QApplication::processEvents();
  }

  template <class T>
  T* Ventana(int indice) {
    return qobject_cast<T*>(marco->Forma(indice));
  }

  QWidget* Foco() const { return QApplication::focusWidget(); }

  std::vector<CajaMensaje::Registro>& Cajas() { return CajaMensaje::guion().registros; }
  std::vector<DialogoArchivo::Registro>& Dialogos() { return DialogoArchivo::guion().registros; }

  DirTemporal dir{"gui"};
  MdMovi cfg;
  AvisoVentana aviso;
  std::unique_ptr<MDIFormMovi> marco;
};

// Where the pictures go: the build's screenshots folder, or a folder of the
// platform's name within it (xcb on a virtual X display). Those that
// docs/escritorio.md shows carry its names; scripts/capturas.sh copies them
// into docs/capturas.
inline QString Capturas() {
  QString carpeta = QStringLiteral(VELORINA_CAPTURAS);
  if (QGuiApplication::platformName() != QLatin1String("offscreen"))
    carpeta += QLatin1Char('/') + QGuiApplication::platformName();
  QDir().mkpath(carpeta);
  return carpeta;
}
inline void Captura(const QImage& imagen, const QString& nombre) {
  EXPECT_TRUE(imagen.save(Capturas() + QLatin1Char('/') + nombre + QStringLiteral(".png"))) << nombre.toStdString();
}
inline void Captura(QWidget* w, const QString& nombre) { Captura(w->grab().toImage(), nombre); }
// The frame with a box over it, where the desktop shows it.
inline QImage ConCaja(QWidget* marco, QWidget* caja) {
  QImage imagen = marco->grab().toImage();
  QPainter pintor(&imagen);
  pintor.drawPixmap(caja->geometry().topLeft() - marco->geometry().topLeft(), caja->grab());
  pintor.end();
  return imagen;
}

// Processes events until `listo` holds; false when it still does not after a
// minute (a hung run), so that a test fails instead of waiting for ever.
inline bool Espera(const std::function<bool()>& listo) {
  const QDeadlineTimer fin(60000);
  while (!listo()) {
    if (fin.hasExpired()) return false;
    QTest::qWait(5);
  }
  return true;
}

// Leaves a widget with Tab, as a person would.
inline void Sale(QWidget* w) { QTest::keyClick(w, Qt::Key_Tab); }

// Clears a line and types into it.
template <class W>
void Escribe(W* w, const QString& texto) {
  w->setFocus();
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_Delete);
  QTest::keyClicks(w, texto);
}

}  // namespace velorina::prueba
