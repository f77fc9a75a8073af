// The message boxes as they are shown: Spanish captions, the buttons left to
// right in their order whatever the desktop's convention, the default
// button; and Qt's own texts in Spanish once its translations are loaded.
// Pictures of the error prompt and of the replace question go to the
// screenshots folder (a subfolder named after the platform when it is not
// the offscreen one, e.g. xcb under xvfb-run).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <functional>

#include "platform/qt/CajaMensaje.h"
#include "platform/qt/Idioma.h"

namespace velorina {
namespace {

// The box as a person sees it.
struct Vista {
  QStringList textos;  // the buttons' captions, left to right
  QList<QAbstractButton*> botones;
  QString porDefecto;
  QString titulo;
};

Vista Mira(QMessageBox* caja) {
  Vista v;
  v.botones = caja->buttons();
  std::sort(v.botones.begin(), v.botones.end(), [caja](QAbstractButton* a, QAbstractButton* b) {
    return a->mapTo(caja, QPoint(0, 0)).x() < b->mapTo(caja, QPoint(0, 0)).x();
  });
  for (QAbstractButton* b : v.botones) v.textos << b->text();
  if (caja->defaultButton()) v.porDefecto = caja->defaultButton()->text();
  v.titulo = caja->windowTitle();
  return v;
}

QString Capturas() {
  QString carpeta = QStringLiteral(VELORINA_CAPTURAS);
  if (QGuiApplication::platformName() != QLatin1String("offscreen"))
    carpeta += QLatin1Char('/') + QGuiApplication::platformName();
  QDir().mkpath(carpeta);
  return carpeta;
}

// While the next box is up: looks at it, then `actua` answers it.
void AlMostrarse(Vista& vista, std::function<void(QMessageBox*, const Vista&)> actua) {
  QTimer::singleShot(0, [&vista, actua] {
    auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!caja) {
      ADD_FAILURE() << "no hay caja a la vista";
      return;
    }
    // Laid out and on the screen before its buttons are measured.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(caja));
    vista = Mira(caja);
    actua(caja, vista);
  });
}

class Cajas : public ::testing::Test {
 protected:
  void SetUp() override {
    CajaMensaje::guion() = {};  // shown for real
  }
};

TEST_F(Cajas, AvisoDeErrorAnularReintentarOmitir) {
  struct Caso {
    int boton;  // pressed, counted from the left
    Respuesta respuesta;
  };
  const Caso casos[] = {{0, Respuesta::Abortar}, {1, Respuesta::Reintentar}, {2, Respuesta::Ignorar}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.boton);
    Vista v;
    AlMostrarse(v, [&c](QMessageBox* caja, const Vista& v) {
      if (c.boton == 0) {
        EXPECT_TRUE(caja->grab().save(Capturas() + "/error-prompt.png"));
      }
      QTest::mouseClick(v.botones.value(c.boton), Qt::LeftButton);
    });
    EXPECT_EQ(CajaMensaje::Error(94, "Invalid use of Null"), c.respuesta);
    EXPECT_EQ(v.titulo, "Error No.94");
    EXPECT_EQ(v.textos, QStringList({"Anular", "Reintentar", "Omitir"}));
    EXPECT_EQ(v.porDefecto, "Anular");
  }
  // Enter and Escape both give up.
  for (Qt::Key tecla : {Qt::Key_Return, Qt::Key_Escape}) {
    Vista v;
    AlMostrarse(v, [tecla](QMessageBox* caja, const Vista&) { QTest::keyClick(caja, tecla); });
    EXPECT_EQ(CajaMensaje::Error(53, "File not found"), Respuesta::Abortar);
  }
}

TEST_F(Cajas, PreguntaSiNoCancelar) {
  const QString titulo = QStringLiteral("Archivo de Contabilidad");
  const QString texto = QStringLiteral("El archivo '/datos/Con01032026-31032026' existe !\r\n ¿ Desea reemplazarlo ?");
  struct Caso {
    int boton;  // pressed from the left; -1 Enter, -2 Escape
    bool si;
  };
  const Caso casos[] = {{0, true}, {1, false}, {2, false}, {-1, false}, {-2, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.boton);
    Vista v;
    AlMostrarse(v, [&c](QMessageBox* caja, const Vista& v) {
      if (c.boton == 0) {
        EXPECT_TRUE(caja->grab().save(Capturas() + "/replace-question.png"));
      }
      if (c.boton >= 0)
        QTest::mouseClick(v.botones.value(c.boton), Qt::LeftButton);
      else
        QTest::keyClick(caja, c.boton == -1 ? Qt::Key_Return : Qt::Key_Escape);
    });
    EXPECT_EQ(CajaMensaje::PreguntaSiNo(titulo, texto), c.si);
    EXPECT_EQ(v.textos, QStringList({"Sí", "No", "Cancelar"}));
    EXPECT_EQ(v.porDefecto, "No");
  }
}

TEST_F(Cajas, AdvertenciaAceptar) {
  Vista v;
  AlMostrarse(v, [](QMessageBox* caja, const Vista&) { QTest::keyClick(caja, Qt::Key_Return); });
  CajaMensaje::Advertencia("Falta ruta del archivo !", "Mensaje de validación");
  EXPECT_EQ(v.textos, QStringList({"Aceptar"}));
  EXPECT_EQ(v.porDefecto, "Aceptar");
}

// Qt's own texts: the text fields' menu, the file dialog, standard buttons.
TEST_F(Cajas, TraduccionesDeQt) {
  QTranslator* t = InstalaEspanol(*QCoreApplication::instance());
  ASSERT_NE(t, nullptr) << "faltan las traducciones de Qt (paquete qt6-translations-l10n)";
  QLineEdit campo;
  std::unique_ptr<QMenu> menu(campo.createStandardContextMenu());
  QStringList textos;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) textos << a->text().section(QLatin1Char('\t'), 0, 0);
  EXPECT_EQ(textos, QStringList({"&Deshacer", "&Rehacer", "Cor&tar", "&Copiar", "&Pegar", "Borrar", "Seleccionar todo"}));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Ver en:");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
  QCoreApplication::removeTranslator(t);
  delete t;
}

}  // namespace
}  // namespace velorina
