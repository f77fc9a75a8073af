// "Opciones": the connection type, server or data directory, database name,
// user and password, saved to movi.ini. Never opens a database.
#pragma once

#include "../platform/Aviso.h"
#include "../platform/qt/DialogoArchivo.h"
#include "../settings/MdMovi.h"
#include "FormaHija.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velorina {

class FrmMovOpc : public FormaHija {
  Q_OBJECT
 public:
  FrmMovOpc(MdMovi& cfg, Interlocutor& interlocutor, QWidget* padre = nullptr);

  void Activacion() override;

  QComboBox* CboMot;
  QLineEdit* TxtSer;
  QLineEdit* TxtBas;
  QLineEdit* TxtUsu;
  QLineEdit* TxtPwd;
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* CmdPath;
  QLabel* Label1;
  QLabel* LbSer;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* LbIni;  // the settings file "Aceptar" writes; the whole path in its tooltip
  DialogoArchivo Cmd1;

  // "dbcon" + the two-digit current year + ".mdb".
  static QString BaseAccess();

 signals:
  // "Aceptar" saved the settings: the open export windows follow them.
  void ConexionGrabada();

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  void CboMot_Click();
  void CmdPath_Click();
  void Command1_Click();
  // A failed check: the message, then the focus to the field at fault.
  void Rechaza(const QString& texto, const QString& titulo, QWidget* foco);

  MdMovi& cfg_;
  Interlocutor& interlocutor_;
};

}  // namespace velorina
