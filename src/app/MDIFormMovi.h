// The main frame "Interface Velorina": a grey MDI area and the menu
// "Opciones" that opens each dialog once, as a modeless child. Alt and F10
// reach the menu, as on the desktop the program was made for.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>

#include "../platform/Aviso.h"
#include "../settings/MdMovi.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace velorina {

class FormaHija;

class MDIFormMovi : public QMainWindow {
  Q_OBJECT
 public:
  MDIFormMovi(MdMovi& cfg, Interlocutor& interlocutor);

  enum Opcion { OpcConexion = 0, OpcComprobantes = 1, OpcCreditos = 2, OpcSeparador = 3, OpcSalir = 4 };

  QMdiArea* Area;
  QMenu* Mnu01;
  std::array<QAction*, 5> MnuOpc{};

  void MnuOpc_Click(int indice);
  // The open dialog of a menu item, or none.
  FormaHija* Forma(int indice) const;

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  // Alt and F10 reach the menu.
  void AlcanceDelMenu();
  void Muestra(int indice);
  // The activation of a child, once the area has made it the active one.
  void Activa(QMdiSubWindow* sub);
  FormaHija* Crea(int indice);
  // The settings were saved: each open export window follows them.
  void AjustesGrabados();

  MdMovi& cfg_;
  Interlocutor& interlocutor_;
  std::array<QPointer<QMdiSubWindow>, 3> hijas_;
  QPointer<QMdiSubWindow> activa_;  // the child whose activation ran last
};

// The window icon, drawn here.
QIcon IconoVelorina();

}  // namespace velorina
