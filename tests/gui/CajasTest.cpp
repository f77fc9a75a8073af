// The message boxes as they are shown: Spanish captions, the buttons left to
// right in their order whatever the desktop's convention, the default
// button; and Qt's own texts in Spanish once its translations are loaded.
// Pictures of the error prompt and of the replace question go to the
// screenshots folder (a subfolder named after the platform when it is not
// the offscreen one, e.g. xcb under xvfb-run).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QFileDialog>
#include <QListView>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <memory>

#include "Escritorio.h"
#include "platform/qt/CajaMensaje.h"
#include "platform/qt/DialogoArchivo.h"
#include "platform/qt/Idioma.h"

namespace velorina {
namespace {

using prueba::Capturas;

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

// A dialog's title bar with its whole title and no minimise or maximise
// button; a quoted path broken only after a separator; prompt after prompt in
// one place under the frame, with the program's icon, even when no window is
// active between two of them.
TEST_F(Cajas, TituloEnteroRutaPartidaEnSusSeparadoresYSiempreEnSuSitio) {
  EXPECT_EQ(CajaMensaje::TextoMostrado(QStringLiteral("Permiso denegado: '/mis datos/fijo.txt'\r\nOtra")),
            QStringLiteral("Permiso denegado: '/\u200Bmis\u00A0datos/\u200Bfijo.txt'\nOtra"));
  // Not after a hyphen inside a name either.
  EXPECT_EQ(CajaMensaje::TextoMostrado(QStringLiteral("No existe: '/datos/con-un-nombre largo.txt'")),
            QStringLiteral("No existe: '/\u200Bdatos/\u200Bcon-\u2060un-\u2060nombre\u00A0largo.txt'"));
  // As the text layout reads it: a line may break after a separator only.
  const QString ruta = CajaMensaje::TextoMostrado(QStringLiteral("'/datos/con-un-nombre (copia) v2.1-final+x%/b.txt'"));
  QTextBoundaryFinder cortes(QTextBoundaryFinder::Line, ruta);
  for (qsizetype p = cortes.toNextBoundary(); p > 0 && p < ruta.size(); p = cortes.toNextBoundary())
    EXPECT_EQ(ruta[p - 1], QChar(0x200B)) << p << " " << ruta.left(p).toStdString();
  EXPECT_EQ(CajaMensaje::TextoMostrado(QStringLiteral("Falta ruta del archivo !")),
            QStringLiteral("Falta ruta del archivo !"));
  QMainWindow marco;
  marco.setWindowIcon(QIcon(QPixmap(16, 16)));
  marco.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&marco));
  struct Vista2 {
    QWidget* dueno = nullptr;
    QPoint lugar;
    qint64 icono = 0;
    int ancho = 0, titulo = 0;
    Qt::WindowFlags banderas;
  };
  std::vector<Vista2> vistas;
  for (int i = 0; i < 2; ++i) {
    QApplication::setActiveWindow(i == 0 ? &marco : nullptr);
    Vista v;
    AlMostrarse(v, [&vistas](QMessageBox* caja, const Vista&) {
      QFont negrita = caja->font();
      negrita.setBold(true);
      vistas.push_back({caja->parentWidget(), caja->pos(), caja->windowIcon().cacheKey(), caja->width(),
                        QFontMetrics(negrita).horizontalAdvance(caja->windowTitle()), caja->windowFlags()});
      if (vistas.size() == 1) {
        EXPECT_TRUE(caja->grab().save(Capturas() + "/mensaje-de-validacion.png"));
      }
      QTest::keyClick(caja, Qt::Key_Return);
    });
    CajaMensaje::Advertencia("Fecha Inicial Incorrecta !", "Mensaje de Validación");
  }
  ASSERT_EQ(vistas.size(), 2u);
  for (const Vista2& v : vistas) {
    EXPECT_EQ(v.dueno, &marco);
    EXPECT_GT(v.ancho, v.titulo + 50);
    EXPECT_FALSE(v.banderas & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(v.banderas & Qt::CustomizeWindowHint);
    EXPECT_TRUE(v.banderas & Qt::WindowCloseButtonHint);
  }
  EXPECT_EQ(vistas[0].lugar, vistas[1].lugar);
  EXPECT_EQ(vistas[0].icono, vistas[1].icono);
}

// The export windows' save dialog shown for real on `carpeta`; `mira` looks
// at it once its files are listed, and then it is cancelled.
void MuestraGuardar(DialogoArchivo& d, const QString& carpeta, const std::function<void(QFileDialog*)>& mira) {
  DialogoArchivo::guion() = {};  // shown for real
  d.InitDir = carpeta;
  d.Filter = QStringLiteral("Todos los archivos (*)|*|Archivos de texto (*.txt)|*.txt");
  d.DialogTitle = QStringLiteral("Guardar Archivo");
  bool visto = false;
  QTimer::singleShot(0, [&] {
    auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialogo, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialogo));
    QTest::qWait(200);  // the folder's files listed
    visto = true;
    mira(dialogo);
    dialogo->reject();
  });
  EXPECT_FALSE(d.ShowSave(nullptr));
  EXPECT_TRUE(visto);
}

// The save dialog of the export windows: "Archivo" and "Tipo" as the windows
// say them, every file listed first (the default names have no extension),
// each column as wide as its heading at least.
TEST_F(Cajas, DialogoDeArchivoEnUnVocabularioYSinColumnasCortadas) {
  const QString carpeta = Capturas() + "/dialogo";
  QDir().mkpath(carpeta);
  QFile sinExtension(carpeta + "/Con01032026-31032026");
  ASSERT_TRUE(sinExtension.open(QIODevice::WriteOnly));
  sinExtension.close();
  // In Spanish, as the program shows it: the columns' headings are Qt's.
  std::unique_ptr<QTranslator> espanol(InstalaEspanol(*QCoreApplication::instance()));
  DialogoArchivo d;
  MuestraGuardar(d, carpeta, [&](QFileDialog* dialogo) {
    EXPECT_EQ(dialogo->labelText(QFileDialog::FileName), "Archivo:");
    EXPECT_EQ(dialogo->labelText(QFileDialog::FileType), "Tipo:");
    EXPECT_EQ(dialogo->nameFilters(), QStringList({"Todos los archivos (*)", "Archivos de texto (*.txt)"}));
    auto* vista = dialogo->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(vista, nullptr);
    EXPECT_EQ(vista->model()->rowCount(vista->rootIndex()), 1);
    QHeaderView* cabecera = vista->header();
    for (int c = 0; c < cabecera->count(); ++c)
      EXPECT_GE(cabecera->sectionSize(c), cabecera->sectionSizeHint(c)) << c;
    EXPECT_TRUE(dialogo->grab().save(Capturas() + "/dialogo-guardar.png"));
  });
  if (espanol) QCoreApplication::removeTranslator(espanol.get());
}

// Without Qt's translations (a Windows folder that lacks them) the file
// dialog still says nothing in English; it starts in the folder given, with
// the name given filled in.
TEST_F(Cajas, DialogoDeArchivoSinIngles) {
  const QString carpeta = Capturas() + "/dialogo-sin-ingles";
  QDir().mkpath(carpeta + "/una carpeta");
  QFile texto(carpeta + "/notas.txt");
  ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
  texto.close();
  DialogoArchivo d;
  d.FileName = QStringLiteral("Con01032026-31032026");
  MuestraGuardar(d, carpeta, [&](QFileDialog* dialogo) {
    EXPECT_EQ(QDir(dialogo->directory()).canonicalPath(), QDir(carpeta).canonicalPath());
    auto* nombre = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nombre, nullptr);
    EXPECT_EQ(nombre->text(), "Con01032026-31032026");
    // Every text it shows or speaks: labels, buttons, tips, menus, headings,
    // the kind of each entry.
    QStringList textos;
    for (QLabel* l : dialogo->findChildren<QLabel*>()) textos << l->text();
    for (QAbstractButton* b : dialogo->findChildren<QAbstractButton*>()) textos << b->text() << b->toolTip();
    for (QAction* a : dialogo->findChildren<QAction*>()) textos << a->text();
    for (QWidget* w : dialogo->findChildren<QWidget*>()) textos << w->accessibleName();
    auto* vista = dialogo->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(vista, nullptr);
    QAbstractItemModel* modelo = vista->model();
    for (int c = 0; c < modelo->columnCount(); ++c) textos << modelo->headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < modelo->rowCount(vista->rootIndex()); ++r)
      for (int c = 1; c < modelo->columnCount(); ++c) textos << modelo->index(r, c, vista->rootIndex()).data().toString();
    if (auto* lugares = dialogo->findChild<QListView*>(QStringLiteral("sidebar")))
      for (int r = 0; r < lugares->model()->rowCount(); ++r) textos << lugares->model()->index(r, 0).data().toString();
    if (auto* buscar = dialogo->findChild<QComboBox*>(QStringLiteral("lookInCombo")))
      for (int r = 0; r < buscar->count(); ++r) textos << buscar->itemText(r);
    textos.removeAll(QString());
    EXPECT_TRUE(textos.contains("Carpeta de archivos")) << textos.join('|').toStdString();
    EXPECT_TRUE(textos.contains("Archivo TXT")) << textos.join('|').toStdString();
    static const QRegularExpression ingles(QStringLiteral(
        "\\b(Look|Back|Forward|Parent|Create|Folder|View|File|Files|Name|Size|Type|Date|Modified|Show|Rename|Delete|"
        "Save|Open|Cancel|Sidebar|hidden|Computer|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\\b"));
    for (const QString& t : textos) EXPECT_FALSE(ingles.match(QString(t).remove('&')).hasMatch()) << t.toStdString();
  });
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
