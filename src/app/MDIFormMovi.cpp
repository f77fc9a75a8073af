#include "MDIFormMovi.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <optional>
#include <string>

#include "../dialogs/FrmExport.h"
#include "../dialogs/FrmMovOpc.h"
#include "../platform/qt/Twips.h"

namespace velorina {

MDIFormMovi::MDIFormMovi(MdMovi& cfg, Interlocutor& interlocutor) : cfg_(cfg), interlocutor_(interlocutor) {
  setObjectName(QStringLiteral("MDIFormMovi"));
  setWindowTitle(QStringLiteral("Interface Velorina"));
  setWindowIcon(IconoVelorina());

  Area = new QMdiArea(this);
  Area->setObjectName(QStringLiteral("Area"));
  Area->setBackground(QColor(0x80, 0x80, 0x80));
  setCentralWidget(Area);
  // When a child closes, the one active before it comes back to the front.
  Area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  // A dialog's activation runs when it becomes the active child: not when
  // the whole program gets the focus back (after a message box, say). It
  // runs once the area has done activating (raised the child, hidden the
  // one that closed): a prompt it raises then stands over the window it
  // belongs to, and a child chosen meanwhile is raised as it should be.
  connect(Area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
    if (!sub || sub == activa_) return;
    activa_ = sub;
    QMetaObject::invokeMethod(
        this, [this, cual = QPointer<QMdiSubWindow>(sub)] { Activa(cual); }, Qt::QueuedConnection);
  });

  Mnu01 = menuBar()->addMenu(QStringLiteral("&Opciones"));
  Mnu01->setObjectName(QStringLiteral("Mnu01"));
  const QString titulos[] = {QStringLiteral("Opciones de &Conexión"), QStringLiteral("Exportar Co&mprobantes"),
                             QStringLiteral("Exportar C&réditos"), QString(), QStringLiteral("&Salir")};
  for (int i = 0; i < 5; ++i) {
    QAction* a = i == OpcSeparador ? Mnu01->addSeparator() : Mnu01->addAction(titulos[i]);
    a->setObjectName(QStringLiteral("MnuOpc_%1").arg(i));
    connect(a, &QAction::triggered, this, [this, i] { MnuOpc_Click(i); });
    MnuOpc[i] = a;
  }
  AlcanceDelMenu();

  // Client area of 10230 x 6720 twips, centred on the screen.
  resize(Tw(10230), Tw(6720) + menuBar()->sizeHint().height());
  if (QScreen* pantalla = QGuiApplication::primaryScreen()) {
    QRect marco = frameGeometry();
    marco.moveCenter(pantalla->availableGeometry().center());
    move(marco.topLeft());
  }
}

namespace {
// The desktop's own style, with Alt alone reaching the menu bar: Fusion, the
// style of an X11 desktop without a theme, does not do it by itself.
class AltAlMenu : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* opcion, const QWidget* widget,
                QStyleHintReturn* retorno) const override {
    if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, opcion, widget, retorno);
  }
  // Fusion shows a title as selected only while its menu is open: the title
  // Alt selects is drawn the same way.
  void drawControl(ControlElement elemento, const QStyleOption* opcion, QPainter* pintor,
                   const QWidget* widget) const override {
    if (elemento == CE_MenuBarItem && (opcion->state & State_Selected)) {
      if (auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(opcion)) {
        QStyleOptionMenuItem seleccionado(*item);
        seleccionado.state |= State_Sunken;
        QProxyStyle::drawControl(elemento, &seleccionado, pintor, widget);
        return;
      }
    }
    QProxyStyle::drawControl(elemento, opcion, pintor, widget);
  }
};
}  // namespace

void MDIFormMovi::AlcanceDelMenu() {
  // Alt alone selects the menu bar, as on Windows. F10 opens the menu, from
  // the frame and every child.
  auto* estilo = new AltAlMenu(menuBar()->style()->name());
  estilo->setParent(menuBar());
  menuBar()->setStyle(estilo);
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
  connect(f10, &QShortcut::activated, this, [this] { menuBar()->setActiveAction(Mnu01->menuAction()); });
}

void MDIFormMovi::Activa(QMdiSubWindow* sub) {
  // Gone, or left for another child before its turn came.
  if (!sub || sub != activa_ || sub != Area->activeSubWindow()) return;
  sub->raise();
  auto* forma = qobject_cast<FormaHija*>(sub->widget());
  if (!forma) return;
  // Out of the event loop's reach: an error not handled inside is asked here.
  Guardia g(interlocutor_);
  try {
    g.Paso([&] { forma->Activacion(); });
  } catch (const Abortado&) {
  }
}

FormaHija* MDIFormMovi::Forma(int indice) const {
  if (indice < 0 || indice > OpcCreditos || !hijas_[indice]) return nullptr;
  return qobject_cast<FormaHija*>(hijas_[indice]->widget());
}

FormaHija* MDIFormMovi::Crea(int indice) {
  switch (indice) {
    case OpcConexion: {
      auto* opciones = new FrmMovOpc(cfg_, interlocutor_);
      connect(opciones, &FrmMovOpc::ConexionGrabada, this, [this] { AjustesGrabados(); });
      return opciones;
    }
    case OpcComprobantes: return new FrmExport(cfg_, interlocutor_);
    case OpcCreditos: return new FrmExportCred(cfg_, interlocutor_);
  }
  return nullptr;
}

void MDIFormMovi::AjustesGrabados() {
  // One prompt for one failure: a source that one window could not open is
  // not tried again by the other, which lets its old connection go.
  std::optional<std::string> fallida;
  for (int indice : {OpcComprobantes, OpcCreditos}) {
    auto* exportacion = qobject_cast<FrmExportacion*>(Forma(indice));
    if (!exportacion) continue;
    if (fallida && *fallida == exportacion->CadenaPar())
      exportacion->DejaConexion();
    else if (!exportacion->SigueAjustes())
      fallida = exportacion->CadenaPar();
  }
}

void MDIFormMovi::Muestra(int indice) {
  if (QMdiSubWindow* sub = hijas_[indice]) {
    sub->showNormal();
    // Raised even when the area counts it active already: it may stand
    // behind another child that a prompt left on top.
    sub->raise();
    Area->setActiveSubWindow(sub);
    // Chosen again: what its last activation gave up on is tried again.
    if (auto* forma = qobject_cast<FormaHija*>(sub->widget())) forma->Elegida();
    return;
  }
  FormaHija* forma = Crea(indice);
  auto* sub = Area->addSubWindow(forma, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowIcon(windowIcon());
  sub->setObjectName(forma->objectName() + QStringLiteral("_Ventana"));
  sub->installEventFilter(this);
  hijas_[indice] = sub;
  // Once unloaded, the next choice creates it afresh.
  connect(forma, &FormaHija::Descargada, this, [this, indice, sub] {
    if (hijas_[indice] == sub) hijas_[indice] = nullptr;
  });
  sub->adjustSize();
  sub->setFixedSize(sub->size());
  // Cascaded, as the system places new children: each caption stays in sight.
  const int paso = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) + 4;
  const int abiertas = static_cast<int>(Area->subWindowList().size()) - 1;
  sub->move(abiertas * paso, abiertas * paso);
  sub->show();
  Area->setActiveSubWindow(sub);
}

void MDIFormMovi::MnuOpc_Click(int indice) {
  Guardia g(interlocutor_);
  try {
    if (indice >= OpcConexion && indice <= OpcCreditos) {
      g.Paso([&] { Muestra(indice); });
    } else if (indice == OpcSalir) {
      g.Paso([&] { close(); });
      QCoreApplication::quit();
    }
  } catch (const Abortado&) {
  }
}

bool MDIFormMovi::eventFilter(QObject* objeto, QEvent* evento) {
  // A press on a child's title bar or frame brings it to the front, also
  // when the area counts it active already.
  if (evento->type() == QEvent::MouseButtonPress)
    if (auto* sub = qobject_cast<QMdiSubWindow*>(objeto)) sub->raise();
  return QMainWindow::eventFilter(objeto, evento);
}

void MDIFormMovi::closeEvent(QCloseEvent* e) {
  // The children first, each through its own closing routine.
  Area->closeAllSubWindows();
  e->accept();
}

QIcon IconoVelorina() {
  // Drawn at build time from paquete/velorina.svg, the picture of the .exe,
  // its shortcut and the desktop's menu entry.
  QIcon icono;
  for (int lado : {16, 24, 32, 48, 64, 256}) {
    icono.addFile(QStringLiteral(":/velorina/velorina-%1.png").arg(lado), QSize(lado, lado));
  }
  return icono;
}

}  // namespace velorina
