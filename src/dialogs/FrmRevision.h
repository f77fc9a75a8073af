// The review of an accounting run in a window of its own: the vouchers that
// do not balance in the file and the lines that lost part of their amount,
// one a row, sortable by any column (numbers, amounts and dates as such).
//
//   FrmRevision v(std::move(revision), padre);  // after revision.Termina()
//   v.exec();                                   // or show(): it owns its copy
//
// "Copiar" puts the selected rows (all of them when none is selected) on the
// clipboard, tab-separated with the header first, amounts as the CSV writes
// them; "Guardar como…" writes the CSV (Revision::GuardaCsv) where the file
// dialog says, asking first before it replaces a file; "Cerrar" closes.
#pragma once

#include <QDialog>

#include "../export/Revision.h"
#include "../platform/qt/DialogoArchivo.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace velorina {

class FrmRevision : public QDialog {
  Q_OBJECT
 public:
  explicit FrmRevision(Revision revision, QWidget* padre = nullptr);

  QLabel* LbResumen;
  QTableWidget* Tabla;
  QPushButton* CmdCopiar;
  QPushButton* CmdGuardar;
  QPushButton* CmdCerrar;
  DialogoArchivo Cmd1;

  // The text "Copiar" puts on the clipboard for the rows selected now.
  QString TextoCopiado() const;

 private:
  void Copiar();
  void Guardar();

  Revision revision_;
};

}  // namespace velorina
