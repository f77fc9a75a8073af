#include "FrmExport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "../export/Exportadores.h"
#include "../platform/Texto.h"
#include "../platform/db/Conexion.h"
#include "../platform/qt/CajaMensaje.h"
#include "../platform/qt/CampoFecha.h"
#include "../platform/qt/Twips.h"
#include "Apariencia.h"
#include "FiltroZonas.h"
#include "RangoFechas.h"

namespace velorina {

const DatosExportacion DatosFrmExport{
    "FrmExport",
    QStringLiteral("Exportar Comprobantes"),
    QStringLiteral("Con"),
    QStringLiteral("Falta ruta del archivo !"),
    true,
    7065, 4275,
    QRect(480, 1800, 0, 0), QRect(1680, 1800, 1455, 300), QRect(3360, 1800, 0, 0), QRect(3960, 1800, 1455, 300),
    QRect(480, 2160, 735, 195), QRect(1680, 2160, 4695, 315), QRect(480, 2520, 1095, 195), QRect(1680, 2520, 4695, 315),
    QRect(1680, 3120, 1335, 375), QRect(5040, 3120, 1335, 375), QRect(360, 3840, 0, 0),
};

const DatosExportacion DatosFrmExportCred{
    "FrmExportCred",
    QStringLiteral("Exportar Créditos"),
    QStringLiteral("Cre"),
    QStringLiteral("Falta la ubicación del archivo de créditos !"),
    false,
    6930, 4035,
    QRect(600, 1200, 0, 0), QRect(1680, 1200, 1455, 300), QRect(600, 1560, 0, 0), QRect(1680, 1560, 1455, 300),
    QRect(480, 2040, 735, 195), QRect(1680, 2040, 4695, 315), QRect(480, 2400, 1095, 195), QRect(1680, 2400, 4695, 315),
    QRect(1680, 3240, 1335, 375), QRect(5160, 3240, 1335, 375), QRect(120, 3600, 0, 0),
};

namespace {

// Hourglass and "Aceptar" disabled for as long as an export runs.
class EnEspera {
 public:
  EnEspera(QWidget* forma, QPushButton* boton) : forma_(forma), boton_(boton) {
    forma_->setCursor(Qt::WaitCursor);
    boton_->setEnabled(false);
  }
  ~EnEspera() {
    forma_->unsetCursor();
    boton_->setEnabled(true);
  }

 private:
  QWidget* forma_;
  QPushButton* boton_;
};

}  // namespace

FrmExportacion::FrmExportacion(const DatosExportacion& datos, MdMovi& cfg, Interlocutor& interlocutor, QWidget* padre)
    : FormaHija(padre), datos_(datos), cfg_(cfg), interlocutor_(interlocutor) {
  setObjectName(QLatin1String(datos.nombre));
  setWindowTitle(datos.titulo);
  AplicaApariencia(this, datos.anchoTw, datos.altoTw);

  // Created in tab order.
  Text1 = new QPlainTextEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setGeometry(TwRect(1680, 120, 4695, 500));
  Text1->setTabChangesFocus(true);
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Text2 = new QLineEdit(this);
  Text2->setObjectName(QStringLiteral("Text2"));
  Text2->setGeometry(TwRect(1680, 620, 4695, 315));
  if (datos.conComprobante) {
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(TwRect(1680, 1440, 4695, 315));
    Label1 = Etiqueta(this, "Label1", QStringLiteral("Comprobante:"), 480, 1440, 1680);
  }
  Fechas = new RangoFechas(this, Text2, datos.prefijo, {datos.Label2, datos.MeFec0, datos.Label3, datos.MeFec1});
  Zonas = new FiltroZonas(this, interlocutor, [this] { return CnnPar.get(); },
                          {datos.CheZon, datos.DcZon, datos.CheSub, datos.DcSub});
  Command1 = Boton(this, "Command1", QStringLiteral("Aceptar"), TwRect(datos.Command1));
  Command2 = Boton(this, "Command2", QStringLiteral("Salir"), TwRect(datos.Command2));
  CmdPath0 = Boton(this, "CmdPath_0", QStringLiteral("..."), TwRect(6480, 120, 375, 315));
  Label4 = Etiqueta(this, "Label4", QStringLiteral("Ubicación de Archivo:"), 120, 120, 1680);
  Label5 = Etiqueta(this, "Label5", QStringLiteral("Nombre de Archivo:"), 120, 615, 1680);
  LabCnn = Etiqueta(this, "LabCnn", QStringLiteral("conexión"), datos.LabCnn.x(), datos.LabCnn.y());

  connect(CmdPath0, &QPushButton::clicked, this, [this] { CmdPath_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { CierraForma(); });
}

FrmExportacion::~FrmExportacion() { CierraPropio(); }

void FrmExportacion::Activacion() {
  // Once per window; an activation stopped by Abort runs whole again next time.
  if (Iniciada() || activando_) return;
  activando_ = true;
  setCursor(Qt::WaitCursor);
  Guardia g(interlocutor_);
  try {
    Text1->setPlainText(QString::fromStdString(cfg_.RutaApp));
    Fechas->Inicia();
    if (Combo1) {
      Combo1->clear();
      Combo1->addItems({QStringLiteral("Recibos de caja"), QStringLiteral("Consignaciones"),
                        QStringLiteral("Egresos"), QStringLiteral("Transferencias"), QStringLiteral("Todos")});
      Combo1->setCurrentIndex(TipoComprobante::Todos);
    }
    LabCnn->setText(cfg_.CnnCargada ? QString::fromStdString(cfg_.CnnServidor + "." + cfg_.CnnBase)
                                    : QStringLiteral("no hay información de conexión"));
    LabCnn->adjustSize();
    Zonas->Prepara();
    CnnPar = std::make_unique<Conexion>();
    StrCnnPar = ArmaConexion(cfg_, EsJet(cfg_) ? "dbpar.mdb" : "dbpar");
    g.Paso([&] { CnnPar->Open(StrCnnPar); });
    Zonas->CreaRecordsets();
    Text1->setFocus();
    Tag = QStringLiteral("1");
  } catch (const Abortado&) {
  }
  unsetCursor();
  activando_ = false;
}

void FrmExportacion::CmdPath_Click() {
  Guardia g(interlocutor_);
  try {
    Cmd1.InitDir = QString::fromStdString(cfg_.RutaApp);
    Cmd1.Filter = QStringLiteral("Archivos de texto (*.txt)|*.txt");
    Cmd1.DialogTitle = QStringLiteral("Guardar Archivo");
    // A cancel leaves both fields as they were.
    bool elegido = false;
    g.Paso([&] { elegido = Cmd1.ShowSave(this); });
    if (elegido) g.Paso([&] {
      if (Cmd1.FileName.trimmed().isEmpty()) {
        Text1->clear();
        Text2->clear();
      } else {
        const RutaSeparada r = SeparaRuta(Cmd1.FileName.toStdString());
        Text1->setPlainText(QString::fromStdString(r.RutaDir));
        Text2->setText(QString::fromStdString(r.RutaNombre));
      }
    });
    Text2->setFocus();
  } catch (const Abortado&) {
  }
}

bool FrmExportacion::Checa() {
  if (!cfg_.CnnCargada) {
    CajaMensaje::Advertencia(QStringLiteral("Haga click en OPCIONES para establecer la conexión "),
                             QStringLiteral("Información de Conexión Incorrecta"));
    return false;
  }
  if (EsBlanco(Text1->toPlainText().toStdString())) {
    CajaMensaje::Advertencia(datos_.faltaCarpeta, QStringLiteral("Mensaje de validación"));
    Text1->setFocus();
    return false;
  }
  return Fechas->Checa() && Zonas->Checa();
}

void FrmExportacion::Command1_Click() {
  if (!Checa()) return;
  Guardia g(interlocutor_);
  try {
    QString carpeta = Text1->toPlainText();
    if (!carpeta.endsWith(QLatin1Char(SEP))) carpeta += QLatin1Char(SEP);
    if (EsBlanco(Text2->text().toStdString()))
      Text2->setText(Fechas->NombrePorDefecto(*Fechas->FechaDe(0), *Fechas->FechaDe(1)));
    {
      EnEspera espera(this, Command1);
      g.Paso([&] { Exporta((carpeta + Text2->text()).toStdString()); });
    }
    if (Combo1)
      Combo1->setFocus();
    else
      Fechas->MeFec[0]->setFocus();
  } catch (const Abortado&) {
  }
}

void FrmExportacion::Exporta(const std::string& ruta) {
  // Without a connection (activation stopped early) the look-ups fail on a closed one.
  Conexion cerrada;
  ContextoExportacion ctx{cfg_, CnnPar ? *CnnPar : cerrada, Zonas->Estado(), interlocutor_};
  const Fecha FecIni = *Fechas->FechaDe(0);
  const Fecha FecFin = *Fechas->FechaDe(1);
  if (Combo1)
    GeneraContable(ctx, static_cast<std::int16_t>(Combo1->currentIndex()), ruta, FecIni, FecFin);
  else
    GeneraCreditos(ctx, ruta, FecIni, FecFin);
}

void FrmExportacion::CierraPropio() {
  Zonas->Cierra();
  if (CnnPar) CnnPar->Close();
  CnnPar.reset();
}

}  // namespace velorina
