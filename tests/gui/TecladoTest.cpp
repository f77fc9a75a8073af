// The keyboard and the look of the export windows: access keys, Alt and F10
// to the menu, Escape, Enter in the folder field; one face for every label,
// each on its field's baseline, nothing overlapping.
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include "Escritorio.h"
#include "dialogs/FiltroZonas.h"
#include "dialogs/FrmExport.h"
#include "dialogs/FrmMovOpc.h"
#include "dialogs/RangoFechas.h"
#include "platform/qt/CampoFecha.h"
#include "platform/qt/DataCombo.h"

namespace velorina::prueba {
namespace {

using Teclado = Escritorio;

const int kExportaciones[] = {MDIFormMovi::OpcComprobantes, MDIFormMovi::OpcCreditos};

TEST_F(Teclado, AltYF10LleganAlMenu) {
  ConDatos();
  Abre();
  Elige(MDIFormMovi::OpcComprobantes);
  auto* f = Ventana<FrmExportacion>(MDIFormMovi::OpcComprobantes);
  ASSERT_EQ(Foco(), f->Text1);
  // Alt alone: the menu bar takes the keyboard, "Opciones" selected; Down opens it.
  QTest::keyClick(f->Text1, Qt::Key_Alt, Qt::AltModifier);
  EXPECT_EQ(marco->menuBar()->activeAction(), marco->Mnu01->menuAction());
  Captura(marco->grab(QRect(0, 0, marco->width(), 150)).toImage(), "alt-solo");
  QTest::keyClick(Foco(), Qt::Key_Escape);
  QTest::keyClick(Foco(), Qt::Key_Escape);
  // F10 opens the menu; its access keys choose the item.
  QTest::keyClick(f->Text1, Qt::Key_F10);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(marco->Mnu01));
  EXPECT_TRUE(marco->Mnu01->isVisible());
  QTest::keyClick(marco->Mnu01, Qt::Key_R);  // "Exportar C&réditos"
  QApplication::processEvents();
  EXPECT_NE(Ventana<FrmExportacion>(MDIFormMovi::OpcCreditos), nullptr);
  EXPECT_FALSE(marco->Mnu01->isVisible());
}

TEST_F(Teclado, TeclasDeAccesoEscapeYEnter) {
  ConDatos();
  Abre();
  for (int opcion : kExportaciones) {
    SCOPED_TRACE(opcion);
    Elige(opcion);
    auto* f = Ventana<FrmExportacion>(opcion);
    // Enter in the folder field adds no line break, nor does a pasted text.
    f->Text1->setFocus();
    QTest::keyClick(f->Text1, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(f->Text1, Qt::Key_Return);
    QTest::keyClick(f->Text1, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClicks(f->Text1, "x");
    f->Text1->insertPlainText("y");  // typed text goes in
    EXPECT_FALSE(f->Text1->toPlainText().contains(QLatin1Char('\n')));
    EXPECT_TRUE(f->Text1->toPlainText().endsWith("xy"));
    // Alt+A is "Aceptar" (the button shows itself pressed for a moment):
    // here the folder check fails with its message.
    Escribe(f->Text1, "");
    QTest::keyClick(f->Text2, Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(Espera([this] { return !Cajas().empty(); }));
    ASSERT_EQ(Cajas().size(), 1u);
    EXPECT_EQ(Cajas()[0].titulo, "Mensaje de validación");
    Cajas().clear();
    // Escape from a field closes the window as "Salir" does.
    QPointer<FrmExportacion> vigia = f;
    QTest::keyClick(f->Fechas->MeFec[0], Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vigia.isNull());
    EXPECT_EQ(marco->Forma(opcion), nullptr);
  }
  // Alt+S is "Salir"; Escape closes the options window too.
  Elige(MDIFormMovi::OpcComprobantes);
  QTest::keyClick(Ventana<FrmExportacion>(MDIFormMovi::OpcComprobantes)->Text2, Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(Espera([this] { return marco->Forma(MDIFormMovi::OpcComprobantes) == nullptr; }));
  Elige(MDIFormMovi::OpcConexion);
  QTest::keyClick(Ventana<FrmMovOpc>(MDIFormMovi::OpcConexion)->TxtBas, Qt::Key_Escape);
  EXPECT_EQ(marco->Forma(MDIFormMovi::OpcConexion), nullptr);
  EXPECT_TRUE(Cajas().empty());
  // Escape in an open list closes the list only.
  Elige(MDIFormMovi::OpcCreditos);
  auto* f = Ventana<FrmExportacion>(MDIFormMovi::OpcCreditos);
  QTest::mouseClick(f->Zonas->CheZon, Qt::LeftButton);
  f->Zonas->DcZon->addItem("Norte");  // no zones in this data: one to show
  f->Zonas->DcZon->showPopup();
  QWidget* desplegada = f->Zonas->DcZon->view();
  ASSERT_TRUE(Espera([desplegada] { return desplegada->isVisible(); }));
  QTest::keyClick(desplegada, Qt::Key_Escape);
  EXPECT_TRUE(Espera([desplegada] { return !desplegada->isVisible(); }));
  EXPECT_EQ(marco->Forma(MDIFormMovi::OpcCreditos), f);
}

TEST_F(Teclado, LasCaptionsSoloGananSuTeclaDeAcceso) {
  ConDatos();
  Abre();
  for (int opcion : kExportaciones) {
    Elige(opcion);
    auto* f = Ventana<FrmExportacion>(opcion);
    EXPECT_EQ(f->Command1->text(), "&Aceptar");
    EXPECT_EQ(f->Command2->text(), "&Salir");
    EXPECT_EQ(f->Cancelar->text(), "&Cancelar");
    EXPECT_EQ(f->CmdPath0->text(), "...");
    // The tab order of the window's own controls, "..." last.
    QStringList orden;
    QWidget* w = f->Text1;
    do {
      if (f->isAncestorOf(w) && w->isVisibleTo(f) && (w->focusPolicy() & Qt::TabFocus)) orden << w->objectName();
      w = w->nextInFocusChain();
    } while (w != f->Text1);
    QStringList esperado = {"Text1", "Text2"};
    if (f->Combo1) esperado << "Combo1";
    esperado << "MeFec_0" << "MeFec_1" << "CheZon" << "CheSub" << "Command1" << "Command2" << "CmdPath_0";
    EXPECT_EQ(orden, esperado);
  }
}

// Rows of dark pixels in a rectangle of a picture of the window.
int UltimaFilaOscura(const QImage& imagen, const QRect& r) {
  for (int y = r.bottom(); y >= r.top(); --y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(imagen.pixel(x, y)) < 96) return y;
  return -1;
}

TEST_F(Teclado, EtiquetasEnUnaLetraSobreLaLineaDeSusCampos) {
  ConDatos();
  Abre();
  for (int opcion : kExportaciones) {
    SCOPED_TRACE(opcion);
    Elige(opcion);
    auto* f = Ventana<FrmExportacion>(opcion);
    QTest::mouseClick(f->Zonas->CheZon, Qt::LeftButton);
    QTest::mouseClick(f->Zonas->CheSub, Qt::LeftButton);
    // One face for every label and caption: the window's.
    for (QWidget* w : f->findChildren<QWidget*>()) {
      if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
        EXPECT_EQ(w->font(), f->font()) << w->objectName().toStdString();
      }
    }
    // Nothing overlaps, and every label shows its whole text.
    std::vector<QWidget*> vistos;
    for (QWidget* w : f->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w->isVisibleTo(f) && !qobject_cast<QFrame*>(w) == !qobject_cast<QLabel*>(w)) vistos.push_back(w);
    for (QWidget* w : f->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w->isVisibleTo(f) && qobject_cast<QPlainTextEdit*>(w)) vistos.push_back(w);
    for (size_t i = 0; i < vistos.size(); ++i) {
      EXPECT_TRUE(f->rect().contains(vistos[i]->geometry())) << vistos[i]->objectName().toStdString();
      if (auto* l = qobject_cast<QLabel*>(vistos[i]); l && !l->wordWrap()) {
        EXPECT_GE(l->width(), l->sizeHint().width()) << l->objectName().toStdString();
      }
      for (size_t j = i + 1; j < vistos.size(); ++j)
        EXPECT_FALSE(vistos[i]->geometry().intersects(vistos[j]->geometry()))
            << vistos[i]->objectName().toStdString() << " / " << vistos[j]->objectName().toStdString();
    }
    // Same baseline: the bottom of capitals in a label and in its field.
    struct Par {
      QWidget* rotulo;
      QWidget* campo;
    };
    std::vector<Par> pares = {{f->Label4, f->Text1}, {f->Label5, f->Text2}, {f->Fechas->Label2, f->Fechas->MeFec[0]},
                              {f->Fechas->Label3, f->Fechas->MeFec[1]}, {f->Zonas->CheZon, f->Zonas->DcZon},
                              {f->Zonas->CheSub, f->Zonas->DcSub}};
    if (f->Combo1) pares.push_back({f->Label1, f->Combo1});
    for (const Par& p : pares) {
      SCOPED_TRACE(p.rotulo->objectName().toStdString());
      p.rotulo->setProperty("text", "HEH");
      if (auto* l = qobject_cast<QLabel*>(p.rotulo)) l->adjustSize();
      if (auto* t = qobject_cast<QPlainTextEdit*>(p.campo)) t->setPlainText("HEH");
      if (auto* t = qobject_cast<QLineEdit*>(p.campo)) {
        t->setInputMask({});
        t->setText("HEH");
      }
      if (auto* c = qobject_cast<QComboBox*>(p.campo)) {
        c->insertItem(0, "HEH");
        c->setCurrentIndex(0);
      }
    }
    f->setFocus();
    const QImage imagen = f->grab().toImage();
    for (const Par& p : pares) {
      SCOPED_TRACE(p.rotulo->objectName().toStdString());
      QRect r = p.rotulo->geometry();
      if (qobject_cast<QCheckBox*>(p.rotulo))  // the caption, not the box
        r.setLeft(r.left() + f->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                  f->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing));
      const QRect c = p.campo->geometry().adjusted(3, 3, -3, -3);
      const QRect texto(c.left(), c.top(), 40, qMin(c.height(), 16));
      const int base = UltimaFilaOscura(imagen, r);
      EXPECT_NE(base, -1);
      EXPECT_NEAR(base, UltimaFilaOscura(imagen, texto), 1);
    }
  }
}

// "Opciones": each label on its field's baseline; the settings file's line at
// the foot as tall as its text, descenders included, inside the window.
TEST_F(Teclado, OpcionesEtiquetasSobreSusCamposYPieEntero) {
  ConDatos();
  Abre();
  Elige(MDIFormMovi::OpcConexion);
  auto* f = Ventana<FrmMovOpc>(MDIFormMovi::OpcConexion);
  ASSERT_NE(f, nullptr);
  EXPECT_GE(f->LbIni->height(), f->LbIni->fontMetrics().height());
  EXPECT_TRUE(f->rect().contains(f->LbIni->geometry()));
  const std::pair<QLabel*, QLineEdit*> pares[] = {
      {f->LbSer, f->TxtSer}, {f->Label3, f->TxtBas}, {f->Label4, f->TxtUsu}};
  for (const auto& [rotulo, campo] : pares) {
    rotulo->setText("HEH");
    rotulo->adjustSize();
    campo->setText("HEH");
  }
  f->setFocus();
  const QImage imagen = f->grab().toImage();
  for (const auto& [rotulo, campo] : pares) {
    SCOPED_TRACE(rotulo->objectName().toStdString());
    const QRect c = campo->geometry().adjusted(3, 3, -3, -3);
    EXPECT_NEAR(UltimaFilaOscura(imagen, rotulo->geometry()),
                UltimaFilaOscura(imagen, QRect(c.left(), c.top(), 40, qMin(c.height(), 16))), 1);
  }
}

// Alt alone reaches the menu bar in the style of an X11 desktop without a
// theme (Fusion), which does not do it by itself.
TEST_F(Teclado, AltSoloLlegaAlMenuConElEstiloFusion) {
  const QString anterior = QApplication::style()->name();
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  ConDatos();
  Abre();
  EXPECT_TRUE(marco->menuBar()->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, marco->menuBar()));
  Elige(MDIFormMovi::OpcComprobantes);
  auto* f = Ventana<FrmExportacion>(MDIFormMovi::OpcComprobantes);
  ASSERT_EQ(Foco(), f->Text1);
  QTest::keyClick(f->Text1, Qt::Key_Alt, Qt::AltModifier);
  EXPECT_EQ(marco->menuBar()->activeAction(), marco->Mnu01->menuAction());
  Captura(marco->grab(QRect(0, 0, marco->width(), 150)).toImage(), "alt-solo");
  QTest::keyClick(Foco(), Qt::Key_Escape);
  marco->close();
  marco.reset();
  QApplication::setStyle(QStyleFactory::create(anterior));
}

}  // namespace
}  // namespace velorina::prueba
