// The two export windows, "Exportar Comprobantes" (FrmExport) and
// "Exportar Créditos" (FrmExportCred): one window whose differences are
// data (DatosExportacion).
#pragma once

#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../platform/Aviso.h"
#include "../platform/qt/DialogoArchivo.h"
#include "../settings/MdMovi.h"
#include "FormaHija.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace velorina {

class Revision;

class Conexion;
class Corrida;
class FiltroZonas;
class RangoFechas;

// What sets one export window apart from the other. Places in twips.
struct DatosExportacion {
  const char* nombre;
  QString titulo;
  QString prefijo;          // of the default file name
  QString faltaCarpeta;     // the blank-folder message
  bool conComprobante;      // the voucher-kind list: its export, and the focus after one
  int anchoTw, altoTw;      // client area
  QRect Label2, MeFec0, Label3, MeFec1;
  QRect CheZon, DcZon, CheSub, DcSub;
  QRect Command1, Command2, LabCnn;
};

extern const DatosExportacion DatosFrmExport;
extern const DatosExportacion DatosFrmExportCred;

class FrmExportacion : public FormaHija {
  Q_OBJECT
 public:
  FrmExportacion(const DatosExportacion& datos, MdMovi& cfg, Interlocutor& interlocutor, QWidget* padre = nullptr);
  ~FrmExportacion() override;

  void Activacion() override;
  // Chosen from the menu: an activation given up on is tried again.
  void Elegida() override;
  // The settings changed (saved in "Opciones", or the file on disk): the
  // connection label, the parameters connection and the ticked lists follow
  // them, so that a run reads one source. During a run, once it has ended.
  // False when the user answered Abort to a prompt on the new connection.
  bool SigueAjustes();
  // The settings' parameters database failed to open in another window:
  // this one lets its connection go without a prompt of its own (one prompt
  // for one failure); its next run opens it again.
  void DejaConexion();
  // True from "Aceptar" until the run has ended.
  bool Exportando() const { return corrida_ != nullptr; }
  // The parameters connection string the settings name now.
  std::string CadenaPar() const;

  QPlainTextEdit* Text1;
  QLineEdit* Text2;
  QComboBox* Combo1 = nullptr;  // vouchers only
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* CmdPath0;
  QLabel* Label1 = nullptr;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* LabCnn;
  // The strip below: while a run goes, its progress and "Cancelar"; after
  // it, its summary line.
  QProgressBar* Avance;
  QLabel* LabAvance;
  QPushButton* Cancelar;
  QLabel* LabResumen;
  // Beside the summary when the run's review found something: its table.
  QPushButton* CmdRevision;
  // Under the fields: the last export of the same kind over days typed here.
  QLabel* LabExportado;
  DialogoArchivo Cmd1;
  RangoFechas* Fechas;
  FiltroZonas* Zonas;

  std::unique_ptr<Conexion> CnnPar;
  std::string StrCnnPar;

 protected:
  void CierraPropio() override;

 private:
  void CmdPath_Click();
  void Command1_Click();
  bool Checa();
  void Exporta(const std::string& ruta);
  void Terminada();
  // The fields, lists and buttons that a run leaves untouchable.
  void Ocupada(bool ocupada);
  void MuestraAvance();
  // The summary line, the lines that follow it (the review's, the
  // history's) each on its own.
  void MuestraResumen(const QString& texto, const std::vector<std::string>& mas = {});
  // "Ya exportado: …" for the kind and days in the fields now, or nothing.
  void MuestraExportado();
  void AbreRevision();
  // The strip grown, or back, to the summary's lines.
  void AjustaFranja();
  // The connection label: where the data comes from, as the settings say now.
  void MuestraOrigen();
  // A new CnnPar opened on the current settings.
  void AbreCnnPar(Guardia& g);

  const DatosExportacion& datos_;
  MdMovi& cfg_;
  Interlocutor& interlocutor_;
  bool activando_ = false;
  bool rellena_ = false;
  int altoResumen_ = 0;
  int botonPuesto_ = 0;   // the room "Revisión…" takes under the summary now   // the summary's room in the strip as laid out  // the fields hold their defaults, or what was typed
  // The connection string an activation or a change of settings gave up on.
  std::optional<std::string> fallida_;
  bool ajustesPendientes_ = false;  // the settings changed during a run
  std::unique_ptr<Corrida> corrida_;
  std::shared_ptr<const Revision> revision_;  // the last run's, while its button shows
  QTimer* reloj_;
};

class FrmExport : public FrmExportacion {
  Q_OBJECT
 public:
  FrmExport(MdMovi& cfg, Interlocutor& interlocutor, QWidget* padre = nullptr)
      : FrmExportacion(DatosFrmExport, cfg, interlocutor, padre) {}
};

class FrmExportCred : public FrmExportacion {
  Q_OBJECT
 public:
  FrmExportCred(MdMovi& cfg, Interlocutor& interlocutor, QWidget* padre = nullptr)
      : FrmExportacion(DatosFrmExportCred, cfg, interlocutor, padre) {}
};

}  // namespace velorina
