// The two export windows: defaults, the accept checks, the date fields, the
// zone filter, the output file and the export itself.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>

#include <QPainter>
#include <QProgressBar>
#include <QTableWidget>
#include <QTimer>

#include "Escritorio.h"
#include "Muestra.h"
#include "dialogs/FiltroZonas.h"
#include "dialogs/FrmExport.h"
#include "dialogs/FrmMovOpc.h"
#include "dialogs/FrmRevision.h"
#include "dialogs/RangoFechas.h"
#include "export/Exportadores.h"
#include "platform/Fecha.h"
#include "platform/db/Conexion.h"
#include "platform/qt/CampoFecha.h"
#include "platform/qt/DataCombo.h"
#include "platform/qt/Twips.h"
#include "InterlocutorGuion.h"

namespace velorina::prueba {
namespace {

using V = std::vector<Valor>;

Valor Dia(int a, int m, int d) { return Fecha{a, m, d}; }
Valor Pesos(int n) { return Moneda::Entera(n); }

// Zones, sub-zones, clients and three credit invoices of March 2026.
Fixtura Datos() {
  Fixtura f;
  f.tablas = {
      {"ZONAS", {V{"Z2", "Sur"}, V{"Z1", "Norte"}, V{"O'1", "Oeste"}}},
      {"SUBZONAS", {V{"S1", "Playa", "Z1"}, V{"S2", "Cerro", "Z1"}, V{"S3", "Bajo", "Z2"}, V{"S4", "Llano", "O'1"}}},
      {"NIT",
       {V{"800123", "Cliente Norte", 1, "Z1", "S1"}, V{"900456", "Cliente Sur", 1, "Z2", "S3"}}},
      {"AGENCIAS", {V{"7", "800123", "Centro Norte"}}},
      {"FACTURAS",
       {V{"FCR", 123, "01", Dia(2026, 3, 5), "800123", "N", Pesos(1500)},
        V{"FCR", 124, "05", Dia(2026, 3, 6), "900456", "N", Pesos(20)},
        V{"FCR", 125, "01", Dia(2026, 3, 7), "800123", "7", Pesos(3)}}},
      {"INFDOC", {V{"FCR", 123, "01", 0}, V{"FCR", 124, "05", 0}, V{"FCR", 125, "01", 0}}},
      {"MOVIMIENTO",
       {V{"RC", 1, "01", Dia(2026, 3, 5), "110505", "15", "Pago", "800123", Pesos(100), Pesos(0), "REC", "RC", "7"},
        V{"CN", 2, "01", Dia(2026, 3, 6), "111005", "16", "Consignacion", "900456", Pesos(50), Pesos(0), "CNS", "CN",
          "N"}}},
  };
  return f;
}

const char kLinea123[] = "01202603050000123000008001230000N       00000000015000000000P\r\n";
const char kLinea124[] = "50202603060000124000009004560000N       00000000000200000000P\r\n";
const char kLinea125[] = "01202603070000125000008001230000" "7Centro 00000000000030000000P\r\n";

struct Caso {
  int opcion;
  const char* prefijo;
  const char* faltaCarpeta;
};
const Caso kVentanas[] = {
    {MDIFormMovi::OpcComprobantes, "Con", "Falta ruta del archivo !"},
    {MDIFormMovi::OpcCreditos, "Cre", "Falta la ubicación del archivo de créditos !"},
};

class Exportar : public Escritorio {
 protected:
  FrmExportacion* AbreVentana(int opcion) {
    if (!marco) Abre();
    Elige(opcion);
    return Ventana<FrmExportacion>(opcion);
  }
  static void Fechas(FrmExportacion* f, const QString& desde, const QString& hasta) {
    Escribe(f->Fechas->MeFec[0], desde);
    Escribe(f->Fechas->MeFec[1], hasta);
    Sale(f->Fechas->MeFec[1]);
  }
  // Clicks "Aceptar" and waits for the run to end.
  static void Acepta(FrmExportacion* f) {
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    ASSERT_TRUE(Espera([f] { return !f->Exportando(); }));
  }
  static QString Hoy8() { return QString::fromStdString(FormatoDDMMAAAA(Hoy())); }
  QByteArray Lee(const std::string& nombre) {
    QFile f(QString::fromStdString(dir.ruta() + SEP + nombre));
    if (!f.open(QIODevice::ReadOnly)) return "(no existe)";
    return f.readAll();
  }
  static void Elige(DataCombo* lista, const QString& mostrado) {
    const int i = lista->findText(mostrado);
    ASSERT_GE(i, 0) << mostrado.toStdString();
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_Home);
    for (int k = 0; k < i; ++k) QTest::keyClick(lista, Qt::Key_Down);
  }
  using Escritorio::Elige;
  static QStringList Filas(const DataCombo* lista) {
    QStringList r;
    for (int i = 0; i < lista->count(); ++i) r << lista->itemText(i) + "=" + lista->itemData(i).toString();
    return r;
  }
};

TEST_F(Exportar, ValoresAlAbrir) {
  ConDatos(Datos());
  Abre();
  for (const Caso& c : kVentanas) {
    SCOPED_TRACE(c.prefijo);
    FrmExportacion* f = AbreVentana(c.opcion);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Tag, "1");
    EXPECT_EQ(f->Text1->toPlainText().toStdString(), cfg.RutaApp);
    EXPECT_EQ(f->Text2->text(), c.prefijo + Hoy8() + "-" + Hoy8());
    const QString hoy = QString::fromStdString(FormatoDD_MM_AAAA(Hoy()));
    for (CampoFecha* m : f->Fechas->MeFec) {
      EXPECT_EQ(m->Text(), hoy);
      EXPECT_EQ(m->displayText(), CampoFecha::Formato(hoy));  // not focused: "dd/mmm/yyyy"
    }
    EXPECT_EQ(f->LabCnn->text().toStdString(), cfg.CnnServidor + "." + cfg.CnnBase);
    EXPECT_EQ(Foco(), f->Text1);
    ASSERT_NE(f->CnnPar, nullptr);
    EXPECT_TRUE(f->CnnPar->Abierta());
    EXPECT_FALSE(f->Zonas->CheZon->isChecked());
    EXPECT_TRUE(f->Zonas->DcZon->isHidden());
    EXPECT_TRUE(f->Zonas->DcSub->isHidden());
    EXPECT_EQ(f->Command1->text(), "&Aceptar");
    EXPECT_EQ(f->Command2->text(), "&Salir");
    EXPECT_EQ(f->Fechas->MeFec[0]->objectName(), "MeFec_0");
    EXPECT_TRUE(Cajas().empty());
  }
  auto* comprobantes = Ventana<FrmExportacion>(MDIFormMovi::OpcComprobantes);
  ASSERT_NE(comprobantes->Combo1, nullptr);
  QStringList tipos;
  for (int i = 0; i < comprobantes->Combo1->count(); ++i) tipos << comprobantes->Combo1->itemText(i);
  EXPECT_EQ(tipos, QStringList({"Recibos de caja", "Consignaciones", "Egresos", "Transferencias", "Todos"}));
  EXPECT_EQ(comprobantes->Combo1->currentIndex(), 4);
  // The layout's client area and the strip of progress and summary below it.
  EXPECT_EQ(comprobantes->size(), QSize(Tw(7065), Tw(4275 + 720)));
  EXPECT_EQ(comprobantes->Fechas->MeFec[1]->geometry(), QRect(Tw(3960), Tw(1800), Tw(1455), Tw(300)));
  auto* creditos = Ventana<FrmExportacion>(MDIFormMovi::OpcCreditos);
  EXPECT_EQ(creditos->Combo1, nullptr);
  EXPECT_EQ(creditos->size(), QSize(Tw(6930), Tw(4035 + 720)));
  EXPECT_EQ(creditos->Fechas->MeFec[1]->geometry(), QRect(Tw(1680), Tw(1560), Tw(1455), Tw(300)));
  // The two windows each hold their own connection; closing one leaves the other's.
  QTest::mouseClick(comprobantes->Command2, Qt::LeftButton);
  EXPECT_TRUE(creditos->CnnPar->Abierta());
}

TEST_F(Exportar, ComprobacionesEnOrden) {
  ConDatos(Datos());
  Abre();
  struct Paso {
    std::function<void(FrmExportacion*)> prepara;
    QString mensaje;
    QString titulo;
    std::function<QWidget*(FrmExportacion*)> foco;
  };
  for (const Caso& c : kVentanas) {
    SCOPED_TRACE(c.prefijo);
    FrmExportacion* f = AbreVentana(c.opcion);
    const Paso pasos[] = {
        {[](FrmExportacion* f) { Escribe(f->Text1, "  "); }, c.faltaCarpeta, "Mensaje de validación",
         [](FrmExportacion* f) { return f->Text1; }},
        {[](FrmExportacion* f) {
           Escribe(f->Text1, "/tmp");
           Escribe(f->Fechas->MeFec[0], "0103");
         },
         "Fecha Inicial Incorrecta !", "Mensaje de Validación", [](FrmExportacion* f) { return f->Fechas->MeFec[0]; }},
        {[](FrmExportacion* f) {
           Escribe(f->Fechas->MeFec[0], "01032026");
           Escribe(f->Fechas->MeFec[1], "31042026");
         },
         "Fecha Final Incorrecta !", "Mensaje de Validación", [](FrmExportacion* f) { return f->Fechas->MeFec[1]; }},
        {[](FrmExportacion* f) { Escribe(f->Fechas->MeFec[1], "28022026"); }, "Intervalo de fechas incorrecto !",
         "Mensaje de Validación", [](FrmExportacion* f) { return f->Fechas->MeFec[0]; }},
        {[](FrmExportacion* f) {
           Escribe(f->Fechas->MeFec[1], "01032026");
           QTest::mouseClick(f->Zonas->CheSub, Qt::LeftButton);
           Exportar::Elige(f->Zonas->DcSub, "Bajo (Sur)");
           QTest::mouseClick(f->Zonas->CheZon, Qt::LeftButton);
         },
         "Deb seleccionar un registro de la lista de zonas !", "Mensaje de validación",
         [](FrmExportacion* f) { return f->Zonas->DcZon; }},
        {[](FrmExportacion* f) {
           Exportar::Elige(f->Zonas->DcZon, "Norte");
           QTest::mouseClick(f->Zonas->CheSub, Qt::LeftButton);
           QTest::mouseClick(f->Zonas->CheSub, Qt::LeftButton);
           f->Zonas->DcSub->setCurrentIndex(-1);
         },
         "Deb seleccionar un registro de la lista de sub-zonas !", "Mensaje de validación",
         [](FrmExportacion* f) { return f->Zonas->DcSub; }},
    };
    for (const Paso& p : pasos) {
      SCOPED_TRACE(p.mensaje.toStdString());
      p.prepara(f);
      Cajas().clear();
      QTest::mouseClick(f->Command1, Qt::LeftButton);
      ASSERT_EQ(Cajas().size(), 1u);
      EXPECT_EQ(Cajas()[0].texto, p.mensaje);
      EXPECT_EQ(Cajas()[0].titulo, p.titulo);
      EXPECT_EQ(Cajas()[0].icono, QMessageBox::Warning);
      EXPECT_EQ(Cajas()[0].botones, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
      EXPECT_EQ(Foco(), p.foco(f));
    }
  }
}

TEST_F(Exportar, SinConexionCargadaSoloAvisaEso) {
  Abre();
  for (const Caso& c : kVentanas) {
    SCOPED_TRACE(c.prefijo);
    // The parameters database is not there: the prompt, answered Ignore.
    CajaMensaje::guion().respuestas = {QMessageBox::Ignore};
    FrmExportacion* f = AbreVentana(c.opcion);
    ASSERT_EQ(Cajas().size(), 1u);
    EXPECT_TRUE(Cajas()[0].titulo.startsWith("Error No."));
    EXPECT_EQ(f->Tag, "1");
    EXPECT_EQ(f->LabCnn->text(), "no hay información de conexión");
    EXPECT_EQ(f->StrCnnPar, ArmaConexion(cfg, "dbpar"));
    Escribe(f->Text1, "");
    Cajas().clear();
    f->Text2->setFocus();
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    ASSERT_EQ(Cajas().size(), 1u);
    EXPECT_EQ(Cajas()[0].texto, "Haga click en OPCIONES para establecer la conexión ");
    EXPECT_EQ(Cajas()[0].titulo, "Información de Conexión Incorrecta");
    EXPECT_EQ(Foco(), f->Command1);  // a click gives the button the focus; the check leaves it there
    Cajas().clear();
  }
}

TEST_F(Exportar, ElAvisoDeErrorContestadoDeCadaManera) {
  Abre();
  auto& guion = CajaMensaje::guion();
  // Abort: activation stops, Tag stays "0"; the next activation runs it all again.
  guion.respuestas = {QMessageBox::Abort};
  FrmExportacion* f = AbreVentana(MDIFormMovi::OpcComprobantes);
  ASSERT_EQ(Cajas().size(), 1u);
  EXPECT_EQ(f->Tag, "0");
  EXPECT_EQ(f->cursor().shape(), Qt::ArrowCursor);
  // The program losing and getting back the focus is no activation of the child.
  QApplication::setActiveWindow(nullptr);
  QApplication::setActiveWindow(marco.get());
  QApplication::processEvents();
  EXPECT_EQ(Cajas().size(), 1u);
  // Another child and back: the activation runs again. Retry runs the open
  // again (failing again), then Ignore goes on.
  Elige(MDIFormMovi::OpcConexion);
  guion.respuestas = {QMessageBox::Retry, QMessageBox::Ignore};
  Elige(MDIFormMovi::OpcComprobantes);
  EXPECT_EQ(Cajas().size(), 3u);
  EXPECT_EQ(f->Tag, "1");
  EXPECT_FALSE(f->CnnPar->Abierta());
  // The zone list then fails on the closed connection: its own prompt.
  guion.respuestas = {QMessageBox::Abort};
  QTest::mouseClick(f->Zonas->CheZon, Qt::LeftButton);
  EXPECT_EQ(Cajas().size(), 4u);
  EXPECT_TRUE(f->Zonas->DcZon->isHidden());
}

TEST_F(Exportar, CerrarTrasUnaActivacionAbortadaNoPregunta) {
  Abre();
  for (const Caso& c : kVentanas) {
    SCOPED_TRACE(c.prefijo);
    CajaMensaje::guion().respuestas = {QMessageBox::Abort};
    FrmExportacion* f = AbreVentana(c.opcion);
    EXPECT_EQ(f->Tag, "0");
    Cajas().clear();
    QPointer<FrmExportacion> vigia = f;
    QTest::mouseClick(f->Command2, Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Cajas().empty());
    EXPECT_TRUE(vigia.isNull());
  }
}

TEST_F(Exportar, SalirDeUnCampoDeFechaRenombra) {
  ConDatos(Datos());
  Abre();
  for (const Caso& c : kVentanas) {
    SCOPED_TRACE(c.prefijo);
    FrmExportacion* f = AbreVentana(c.opcion);
    CampoFecha* desde = f->Fechas->MeFec[0];
    CampoFecha* hasta = f->Fechas->MeFec[1];
    // Entering selects the whole text: the first digit replaces the date.
    f->Combo1 ? f->Combo1->setFocus() : f->Text2->setFocus();
    QTest::keyClick(Foco(), Qt::Key_Tab);
    ASSERT_EQ(Foco(), desde);
    EXPECT_EQ(desde->selectedText(), desde->Text());
    QTest::keyClicks(desde, "01032026");
    EXPECT_EQ(desde->Text(), "01-03-2026");
    Sale(desde);
    EXPECT_EQ(f->Text2->text(), c.prefijo + QString("01032026-") + Hoy8());
    EXPECT_EQ(desde->displayText(), "01/mar/2026");
    // A name typed by the user goes on the next exit while both are dates.
    Escribe(f->Text2, "mio");
    Escribe(hasta, "3103");
    Sale(hasta);
    EXPECT_EQ(hasta->Text(), "31-03-____");
    EXPECT_EQ(f->Text2->text(), "mio");
    Escribe(hasta, "31022026");
    Sale(hasta);
    EXPECT_EQ(f->Text2->text(), "mio");
    Escribe(hasta, "31032026");
    Sale(hasta);
    EXPECT_EQ(f->Text2->text(), c.prefijo + QString("01032026-31032026"));
    EXPECT_TRUE(Cajas().empty());
  }
}

TEST_F(Exportar, ListasDeZonasYSubzonas) {
  ConDatos(Datos());
  Abre();
  FrmExportacion* f = AbreVentana(MDIFormMovi::OpcCreditos);
  FiltroZonas* z = f->Zonas;
  // Sub-zones with the zone box cleared: all of them, by description.
  QTest::mouseClick(z->CheSub, Qt::LeftButton);
  EXPECT_TRUE(z->DcSub->isVisible());
  EXPECT_EQ(Foco(), z->DcSub);
  EXPECT_EQ(Filas(z->DcSub),
            QStringList({"Bajo (Sur)=S3", "Cerro (Norte)=S2", "Llano (Oeste)=S4", "Playa (Norte)=S1"}));
  EXPECT_EQ(z->DcSub->BoundText(), "");
  QTest::mouseClick(z->CheSub, Qt::LeftButton);
  EXPECT_TRUE(z->DcSub->isHidden());
  EXPECT_EQ(Foco(), z->CheSub);

  QTest::mouseClick(z->CheZon, Qt::LeftButton);
  EXPECT_TRUE(z->DcZon->isVisible());
  EXPECT_EQ(Foco(), z->DcZon);
  EXPECT_EQ(Filas(z->DcZon), QStringList({"Norte=Z1", "Oeste=O'1", "Sur=Z2"}));
  Elige(z->DcZon, "Norte");
  EXPECT_EQ(z->DcZon->BoundText(), "Z1");
  QTest::mouseClick(z->CheSub, Qt::LeftButton);
  EXPECT_EQ(Filas(z->DcSub), QStringList({"Cerro (Norte)=S2", "Playa (Norte)=S1"}));
  // Another zone leaves the sub-zone list alone until it is ticked again.
  Elige(z->DcZon, "Oeste");
  EXPECT_EQ(z->DcZon->BoundText(), "O'1");
  EXPECT_EQ(Filas(z->DcSub), QStringList({"Cerro (Norte)=S2", "Playa (Norte)=S1"}));
  QTest::mouseClick(z->CheSub, Qt::LeftButton);
  QTest::mouseClick(z->CheSub, Qt::LeftButton);
  // A code with a quote is a bound value, not part of the SQL text.
  EXPECT_EQ(Filas(z->DcSub), QStringList({"Llano (Oeste)=S4"}));
  // Clearing "Zona:" hides its list and moves to "SubZona:", which stays as it is.
  QTest::mouseClick(z->CheZon, Qt::LeftButton);
  EXPECT_TRUE(z->DcZon->isHidden());
  EXPECT_EQ(Foco(), z->CheSub);
  EXPECT_TRUE(z->CheSub->isChecked());
  EXPECT_TRUE(z->DcSub->isVisible());
  EXPECT_TRUE(Cajas().empty());
  const FiltroZona estado = z->Estado();
  EXPECT_FALSE(estado.zona);
  EXPECT_EQ(estado.codZona, "O'1");
  EXPECT_TRUE(estado.subzona);
  EXPECT_EQ(estado.codSubzona, "");
}

TEST_F(Exportar, ElegirElArchivoDeSalida) {
  ConDatos(Datos());
  Abre();
  for (const Caso& c : kVentanas) {
    SCOPED_TRACE(c.prefijo);
    FrmExportacion* f = AbreVentana(c.opcion);
    Dialogos().clear();
    // A cancel, before any choice or after one, keeps what the fields hold.
    Escribe(f->Text1, "/datos/tecleado/");
    Escribe(f->Text2, "a mano.txt");
    DialogoArchivo::guion().respuestas = {std::nullopt, QString("/srv/salida/mov.txt"), std::nullopt};
    QTest::mouseClick(f->CmdPath0, Qt::LeftButton);
    EXPECT_EQ(f->Text1->toPlainText(), "/datos/tecleado/");
    EXPECT_EQ(f->Text2->text(), "a mano.txt");
    EXPECT_EQ(Foco(), f->Text2);
    QTest::mouseClick(f->CmdPath0, Qt::LeftButton);
    EXPECT_EQ(f->Text1->toPlainText(), "/srv/salida/");
    EXPECT_EQ(f->Text2->text(), "mov.txt");
    Escribe(f->Text2, "otro.txt");
    QTest::mouseClick(f->CmdPath0, Qt::LeftButton);
    EXPECT_EQ(f->Text1->toPlainText(), "/srv/salida/");
    EXPECT_EQ(f->Text2->text(), "otro.txt");
    EXPECT_EQ(Foco(), f->Text2);
    ASSERT_EQ(Dialogos().size(), 3u);
    EXPECT_EQ(Dialogos()[0].modo, DialogoArchivo::Modo::Guardar);
    EXPECT_EQ(Dialogos()[0].DialogTitle, "Guardar Archivo");
    EXPECT_EQ(Dialogos()[0].Filter, "Todos los archivos (*)|*|Archivos de texto (*.txt)|*.txt");
    EXPECT_EQ(Dialogos()[0].InitDir.toStdString(), cfg.RutaApp);  // the typed folder is not there
    EXPECT_EQ(Dialogos()[0].FileName, "a mano.txt");
    EXPECT_EQ(Dialogos()[2].FileName, "otro.txt");
    // A folder that is there: the dialog starts in it, with the name filled in.
    const QString carpeta = QString::fromStdString(dir.ruta() + SEP);
    Escribe(f->Text1, carpeta);
    DialogoArchivo::guion().respuestas = {std::nullopt};
    QTest::mouseClick(f->CmdPath0, Qt::LeftButton);
    ASSERT_EQ(Dialogos().size(), 4u);
    EXPECT_EQ(Dialogos()[3].InitDir, carpeta);
    EXPECT_EQ(Dialogos()[3].FileName, "otro.txt");
  }
}

TEST_F(Exportar, CreditosEscribeElArchivoYPreguntaAntesDeReemplazar) {
  ConDatos(Datos());
  Abre();
  FrmExportacion* f = AbreVentana(MDIFormMovi::OpcCreditos);
  // The folder without its separator, the name blank: both completed.
  Escribe(f->Text1, QString::fromStdString(dir.ruta()));
  Fechas(f, "01032026", "31032026");
  Escribe(f->Text2, " ");
  Acepta(f);
  EXPECT_TRUE(Cajas().empty());
  EXPECT_EQ(f->Text2->text(), "Cre01032026-31032026");
  EXPECT_EQ(Lee("Cre01032026-31032026").toStdString(), std::string(kLinea123) + kLinea125 + kLinea124);
  EXPECT_EQ(Foco(), f->Fechas->MeFec[0]);
  EXPECT_TRUE(f->Command1->isEnabled());
  EXPECT_EQ(f->cursor().shape(), Qt::ArrowCursor);
  // The summary line in the window, the path on a line of its own.
  const QString ruta = QString::fromStdString(dir.ruta() + SEP + "Cre01032026-31032026");
  EXPECT_TRUE(f->LabResumen->toolTip().startsWith(QStringLiteral("Archivo de Créditos: 3 registros")))
      << f->LabResumen->toolTip().toStdString();
  EXPECT_TRUE(f->LabResumen->toolTip().endsWith(QStringLiteral(" — ") + ruta));
  // A number and its words never apart: blanks inside an item do not break.
  EXPECT_TRUE(f->LabResumen->text().endsWith(QStringLiteral("\u00A0s\n") + ruta)) << f->LabResumen->text().toStdString();
  EXPECT_TRUE(f->LabResumen->text().startsWith(QStringLiteral("Archivo\u00A0de\u00A0Créditos:\u00A03\u00A0registros, ")))
      << f->LabResumen->text().toStdString();
  Captura(f, "exportar-creditos-terminada");

  // Again: the replace question, asked on the GUI thread while the run
  // waits, with "Aceptar" off.
  bool enEspera = false;
  CajaMensaje::guion().alMostrar = [&](const CajaMensaje::Registro&) {
    enEspera = QThread::currentThread() == qApp->thread() && f->Exportando() &&
               f->cursor().shape() == Qt::BusyCursor && !f->Command1->isEnabled();
    Captura(f, "exportar-creditos-en-curso");
  };
  // Only the zone "Sur": its client's invoice alone.
  QTest::mouseClick(f->Zonas->CheZon, Qt::LeftButton);
  Elige(f->Zonas->DcZon, "Sur");
  CajaMensaje::guion().respuestas = {QMessageBox::No};
  Acepta(f);
  ASSERT_EQ(Cajas().size(), 1u);
  EXPECT_TRUE(enEspera);
  EXPECT_EQ(Cajas()[0].titulo, "Archivo de Créditos");
  EXPECT_EQ(Cajas()[0].icono, QMessageBox::Warning);
  EXPECT_EQ(Cajas()[0].porDefecto, QMessageBox::No);
  EXPECT_EQ(Cajas()[0].texto.toStdString(), "El archivo '" + dir.ruta() + SEP +
                                                 "Cre01032026-31032026' existe !\r\n ¿ Desea reemplazarlo ?");
  EXPECT_EQ(Lee("Cre01032026-31032026").toStdString(), std::string(kLinea123) + kLinea125 + kLinea124);
  CajaMensaje::guion().respuestas = {QMessageBox::Yes};
  Acepta(f);
  EXPECT_EQ(Lee("Cre01032026-31032026"), QByteArray(kLinea124));
  EXPECT_TRUE(f->Command1->isEnabled());
  EXPECT_EQ(f->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Exportar, ComprobantesLlamaAlMotorConLoElegido) {
  ConDatos(Datos());
  Abre();
  FrmExportacion* f = AbreVentana(MDIFormMovi::OpcComprobantes);
  Escribe(f->Text1, QString::fromStdString(dir.ruta() + SEP));
  Fechas(f, "01032026", "31032026");
  f->Combo1->setFocus();
  QTest::keyClick(f->Combo1, Qt::Key_Home);  // "Recibos de caja"
  Escribe(f->Text2, "movs");
  Acepta(f);
  Captura(f, "exportar-comprobantes-terminada");
  EXPECT_TRUE(Cajas().empty());
  EXPECT_EQ(Foco(), f->Combo1);
  EXPECT_EQ(f->Text2->text(), "movs");
  // One receipt line of 120 characters; the deposit is of another kind.
  const QByteArray escrito = Lee("movs");
  ASSERT_EQ(escrito.size(), 122);
  EXPECT_TRUE(escrito.endsWith("\r\n"));
  // The same run made directly gives the same file.
  InterlocutorGuion guion;
  ContextoExportacion ctx{cfg, *f->CnnPar, {}, guion};
  ASSERT_TRUE(GeneraContable(ctx, RecibosDeCaja, dir.ruta() + SEP + "directo", Fecha{2026, 3, 1}, Fecha{2026, 3, 31}));
  EXPECT_EQ(escrito, Lee("directo"));
}

TEST_F(Exportar, AceptaEnSeguidaTrasGuardarLasOpciones) {
  Abre();
  const std::string datos = dir.ruta() + SEP + "datos";
  CreaDatosSqlite(Datos(), datos);
  Elige(MDIFormMovi::OpcConexion);
  auto* opciones = Ventana<FrmMovOpc>(MDIFormMovi::OpcConexion);
  opciones->CboMot->setCurrentIndex(1);
  Escribe(opciones->TxtSer, QString::fromStdString(datos));
  QTest::mouseClick(opciones->Command1, Qt::LeftButton);
  ASSERT_TRUE(Cajas().empty());
  FrmExportacion* f = AbreVentana(MDIFormMovi::OpcCreditos);
  EXPECT_TRUE(Cajas().empty());
  Fechas(f, "05032026", "05032026");
  Acepta(f);
  EXPECT_TRUE(Cajas().empty());
  EXPECT_EQ(Lee("Cre05032026-05032026"), QByteArray(kLinea123));
}

TEST_F(Exportar, CerrarConSalirYConElCuadroDeCierre) {
  ConDatos(Datos());
  Abre();
  for (int forma = 0; forma < 2; ++forma) {
    for (const Caso& c : kVentanas) {
      SCOPED_TRACE(c.prefijo);
      FrmExportacion* f = AbreVentana(c.opcion);
      QTest::mouseClick(f->Zonas->CheZon, Qt::LeftButton);
      QPointer<FrmExportacion> vigia = f;
      if (forma == 0)
        QTest::mouseClick(f->Command2, Qt::LeftButton);
      else
        marco->Area->activeSubWindow()->close();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(vigia.isNull());
      EXPECT_EQ(marco->Forma(c.opcion), nullptr);
      // Opened again: a fresh window with its defaults.
      FrmExportacion* otra = AbreVentana(c.opcion);
      EXPECT_EQ(otra->Tag, "1");
      EXPECT_FALSE(otra->Zonas->CheZon->isChecked());
      QTest::mouseClick(otra->Command2, Qt::LeftButton);
    }
  }
  EXPECT_TRUE(Cajas().empty());
}

// "Aceptar" reached while a date field has the focus: the field is left
// first, so the name written, and the one the replace question names, is the
// one the field then shows. A visit that changes no date keeps a typed name.
TEST_F(Exportar, AceptarDesdeUnCampoDeFechaEscribeElNombreQueMuestra) {
  ConDatos(Datos());
  Abre();
  FrmExportacion* f = AbreVentana(MDIFormMovi::OpcCreditos);
  Escribe(f->Text1, QString::fromStdString(dir.ruta() + SEP));
  Fechas(f, "01032026", "31032026");
  CampoFecha* hasta = f->Fechas->MeFec[1];
  enum Como { TeclaDeAcceso, Raton };
  struct Caso {
    const char* nombre;
    Como como;
    const char* fecha;  // typed into "Hasta:", or none: the field only visited
    const char* escrito;
  };
  const Caso casos[] = {
      {"tecla de acceso tras cambiar la fecha", TeclaDeAcceso, "30032026", "Cre01032026-30032026"},
      {"clic tras cambiar la fecha", Raton, "29032026", "Cre01032026-29032026"},
      {"tecla de acceso tras solo pasar", TeclaDeAcceso, nullptr, "mio.txt"},
      {"clic tras solo pasar", Raton, nullptr, "mio.txt"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Escribe(f->Text2, "mio.txt");
    QFile::remove(QString::fromStdString(dir.ruta() + SEP + "mio.txt"));
    // The name it will write is there already: the question must name it.
    Escribe(dir.ruta() + SEP + c.escrito, "anterior\r\n");
    // Into the field with the mouse, as a person does; a new date typed, or none.
    QTest::mouseClick(hasta, Qt::LeftButton);
    QTest::qWait(10);
    if (c.fecha) QTest::keyClicks(hasta, c.fecha);
    ASSERT_EQ(Foco(), hasta);
    Cajas().clear();
    CajaMensaje::guion().respuestas = {QMessageBox::Yes};
    QTest::qWait(10);
    // Its access key clicks it without taking the focus.
    if (c.como == TeclaDeAcceso)
      f->Command1->click();
    else
      QTest::mouseClick(f->Command1, Qt::LeftButton);
    ASSERT_TRUE(Espera([f] { return !f->Exportando(); }));
    EXPECT_EQ(f->Text2->text(), c.escrito);
    ASSERT_EQ(Cajas().size(), 1u);
    EXPECT_EQ(Cajas()[0].texto.toStdString(),
              "El archivo '" + dir.ruta() + SEP + c.escrito + "' existe !\r\n ¿ Desea reemplazarlo ?");
    EXPECT_NE(Lee(c.escrito), QByteArray("anterior\r\n"));
    if (std::string(c.escrito) != "mio.txt") {
      EXPECT_EQ(Lee("mio.txt"), QByteArray("(no existe)"));
    }
  }
}

#ifdef VELORINA_EXPORT
// A voucher that balances in the database and not at hundredths, and a line
// with both a debit and a credit: the window and the command line, on the
// same run, say the same review and list the same rows; the history then
// shows the export under the fields and in `velorina-export historial`.
TEST_F(Exportar, LaRevisionYElHistorialComoEnLaLineaDeOrdenes) {
  Fixtura datos = Datos();
  const Valor centavo(*LeeMoneda("10.005")), doble(*LeeMoneda("20.01")), cero(Moneda::Entera(0));
  for (auto& [tabla, filas] : datos.tablas)
    if (tabla == "MOVIMIENTO")
      filas = {V{"RC", 7, "01", Dia(2026, 3, 5), "110505", "15", "Pago", "800123", centavo, cero, "REC", "RC", "N"},
               V{"RC", 7, "01", Dia(2026, 3, 5), "110510", "15", "Pago", "800123", centavo, cero, "REC", "RC", "N"},
               V{"RC", 7, "01", Dia(2026, 3, 5), "130505", "15", "Pago", "800123", cero, doble, "REC", "RC", "N"},
               V{"RC", 8, "01", Dia(2026, 3, 6), "110505", "16", "Pago", "800123", Pesos(5), Pesos(5), "REC", "RC",
                 "N"}};
  ConDatos(datos);
  // A history of this test's own, which the command line reads too.
  const QByteArray antes = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QString::fromStdString(dir.ruta() + SEP + "datos del usuario").toUtf8());
  struct Repone {
    QByteArray valor;
    ~Repone() { qputenv("XDG_DATA_HOME", valor); }
  } repone{antes};
  const std::string ini = dir.ruta() + SEP + "linea de órdenes.ini";
  prueba::Escribe(ini, "{TYPE}=JET\r\n{SERVER}=" + dir.ruta() + SEP + "\r\n{DBNAME}=\r\n{USERNAME}=\r\n{PASSWORD}=\r\n");
  Abre();
  FrmExportacion* f = AbreVentana(MDIFormMovi::OpcComprobantes);
  Escribe(f->Text1, QString::fromStdString(dir.ruta()));
  Fechas(f, "01032026", "31032026");
  EXPECT_FALSE(f->LabExportado->isVisible());
  Escribe(f->Text2, "ventana.txt");
  Acepta(f);
  ASSERT_TRUE(f->CmdRevision->isVisible());
  const QStringList ventana = f->LabResumen->toolTip().split(QLatin1Char('\n'));
  ASSERT_EQ(ventana.size(), 2) << f->LabResumen->toolTip().toStdString();
  EXPECT_EQ(ventana[1], QStringLiteral("Revisión: 2 comprobantes no cuadran en el archivo (2 cuadran en la base), "
                                       "1 línea con débito y crédito"));
  // The table behind the button.
  int filasTabla = -1;
  QTimer::singleShot(0, [&] {
    auto* tabla = qobject_cast<FrmRevision*>(QApplication::activeModalWidget());
    if (!tabla) return;
    filasTabla = tabla->Tabla->rowCount();
    tabla->CmdCerrar->click();
  });
  QTest::mouseClick(f->CmdRevision, Qt::LeftButton);
  EXPECT_EQ(filasTabla, 3);  // the two vouchers, the line
  // This very export, now in the history, shows under the fields.
  EXPECT_TRUE(f->LabExportado->isVisible());
  EXPECT_TRUE(f->LabExportado->toolTip().startsWith(QStringLiteral("Ya exportado: 01/03/2026–31/03/2026 el ")));
  EXPECT_TRUE(f->LabExportado->toolTip().endsWith(QStringLiteral(" — ventana.txt")));

  const QString csv = QString::fromStdString(dir.ruta() + SEP + "revisión.csv");
  QProcess p;
  p.start(QStringLiteral(VELORINA_EXPORT),
          {"comprobantes", "--ini", QString::fromStdString(ini), "--desde", "01-03-2026", "--hasta", "31-03-2026",
           "--salida", QString::fromStdString(dir.ruta() + SEP + "linea.txt"), "--revision", csv, "--resumen"});
  ASSERT_TRUE(p.waitForFinished());
  EXPECT_EQ(p.exitCode(), 0);
  const QString error = QString::fromUtf8(p.readAllStandardError());
  EXPECT_TRUE(error.contains(QStringLiteral("velorina-export: ") + ventana[1] + QLatin1Char('\n'))) << error.toStdString();
  EXPECT_EQ(Lee("linea.txt"), Lee("ventana.txt"));
  const QList<QByteArray> lineas = Lee("revisión.csv").split('\n');
  EXPECT_EQ(lineas.size(), 1 + filasTabla + 1);  // the header, a row each, nothing after the last CR LF

  QProcess h;
  h.start(QStringLiteral(VELORINA_EXPORT), {"historial"});
  ASSERT_TRUE(h.waitForFinished());
  const QString listado = QString::fromUtf8(h.readAllStandardOutput());
  EXPECT_EQ(listado.count(QLatin1Char('\n')), 2) << listado.toStdString();
  EXPECT_TRUE(listado.contains(QStringLiteral("ventana.txt")));
  EXPECT_TRUE(listado.contains(QStringLiteral("linea.txt")));
}

// An open window follows the settings: saved in "Opciones", or the file
// changed on disk between two runs. Each next file is the command line's on
// the directory the settings then name, never a mix of two.
TEST_F(Exportar, LaVentanaAbiertaSigueLosAjustes) {
  const std::string uno = dir.ruta() + SEP + "uno";
  const std::string dos = dir.ruta() + SEP + "dos";
  Fixtura otra = Datos();
  // Other agency names, other zones and other amounts in the second directory.
  for (auto& [tabla, filas] : otra.tablas) {
    if (tabla == "AGENCIAS") filas = {V{"7", "800123", "Agencia Sur"}};
    if (tabla == "ZONAS") filas.push_back(V{"Z3", "Este"});
    if (tabla == "FACTURAS")
      for (auto& fila : filas) fila.back() = Pesos(77);
  }
  cfg = CreaDatosSqlite(Datos(), uno);
  CreaDatosSqlite(otra, dos);
  cfg.RutaApp = dir.ruta() + SEP;
  const std::string base = cfg.CnnBase;
  const std::string ini = dir.ruta() + SEP + "movi.ini";
  auto Ini = [&](const std::string& carpeta) {
    Escribe(ini, "{TYPE}=JET\r\n{SERVER}=" + carpeta + SEP + "\r\n{DBNAME}=" + base +
                     "\r\n{USERNAME}=\r\n{PASSWORD}=\r\n");
  };
  Ini(uno);
  Abre();
  FrmExportacion* f = AbreVentana(MDIFormMovi::OpcCreditos);
  Escribe(f->Text1, QString::fromStdString(dir.ruta() + SEP));
  Fechas(f, "01032026", "31032026");
  QTest::mouseClick(f->Zonas->CheZon, Qt::LeftButton);
  EXPECT_EQ(Filas(f->Zonas->DcZon), QStringList({"Norte=Z1", "Oeste=O'1", "Sur=Z2"}));
  auto LineaDeOrdenes = [&](const std::string& salida) {
    QProcess p;
    p.start(QStringLiteral(VELORINA_EXPORT),
            {"creditos", "--desde", "01-03-2026", "--hasta", "31-03-2026", "--salida", QString::fromStdString(salida),
             "--ini", QString::fromStdString(ini)});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  };
  struct Paso {
    const char* como;
    const std::string& carpeta;
  };
  const Paso pasos[] = {{"guardado en Opciones", dos}, {"cambiado en el disco", uno}};
  for (const Paso& paso : pasos) {
    SCOPED_TRACE(paso.como);
    if (&paso == &pasos[0]) {
      Elige(MDIFormMovi::OpcConexion);
      auto* opciones = Ventana<FrmMovOpc>(MDIFormMovi::OpcConexion);
      opciones->CboMot->setCurrentIndex(1);
      Escribe(opciones->TxtSer, QString::fromStdString(paso.carpeta));
      Escribe(opciones->TxtBas, QString::fromStdString(base));
      QTest::mouseClick(opciones->Command1, Qt::LeftButton);
      ASSERT_TRUE(Cajas().empty());
      // The label and the ticked list follow at once.
      EXPECT_EQ(f->LabCnn->toolTip().toStdString(), paso.carpeta + SEP + "." + base);
      EXPECT_EQ(Filas(f->Zonas->DcZon), QStringList({"Este=Z3", "Norte=Z1", "Oeste=O'1", "Sur=Z2"}));
      marco->Area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(f->parentWidget()));
    } else {
      Ini(paso.carpeta);
    }
    QTest::mouseClick(f->Zonas->CheZon, Qt::LeftButton);  // cleared: the whole file
    Escribe(f->Text2, "ventana.txt");
    Acepta(f);
    EXPECT_TRUE(Cajas().empty());
    EXPECT_EQ(f->LabCnn->toolTip().toStdString(), paso.carpeta + SEP + "." + base);
    LineaDeOrdenes(dir.ruta() + SEP + "orden.txt");
    EXPECT_EQ(Lee("ventana.txt"), Lee("orden.txt"));
    EXPECT_EQ(Lee("ventana.txt").contains("Agenci"), &paso == &pasos[0]);
    QFile::remove(QString::fromStdString(dir.ruta() + SEP + "ventana.txt"));
    QFile::remove(QString::fromStdString(dir.ruta() + SEP + "orden.txt"));
    QTest::mouseClick(f->Zonas->CheZon, Qt::LeftButton);
  }
}
#endif

// A window whose parameters connection fails is drawn whole before the
// error prompt about it stands over it.
TEST_F(Exportar, LaVentanaSeDibujaAntesDelAvisoDeSuConexion) {
  cfg.CnnCargada = true;
  cfg.CnnTipo = "JET";
  cfg.CnnServidor = dir.ruta() + SEP + "no existe" + SEP;
  cfg.CnnBase = "dbcon26.mdb";
  Abre();
  struct Pintura : QObject {
    int vistas = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint && o->objectName() == QLatin1String("FrmExportCred")) ++vistas;
      return false;
    }
  } pintura;
  qApp->installEventFilter(&pintura);
  int vistasAlPreguntar = -1;
  CajaMensaje::guion().alMostrar = [&](const CajaMensaje::Registro&) {
    if (vistasAlPreguntar < 0) vistasAlPreguntar = pintura.vistas;
  };
  CajaMensaje::guion().respuestas = {QMessageBox::Ignore};
  Elige(MDIFormMovi::OpcCreditos);
  qApp->removeEventFilter(&pintura);
  ASSERT_FALSE(Cajas().empty());
  EXPECT_GT(vistasAlPreguntar, 0);
}

// A year of sample movements, enough for a run that lasts while a test looks
// at it; written once for the tests that need it.
constexpr std::int64_t kLineasLargas = 400000;
const MdMovi& DatosLargos() {
  static DirTemporal dir("gui-larga");
  static const MdMovi cfg = CreaDatosSqlite(
      [](datos::Destino& d) {
        datos::OpcionesMuestra o;
        o.lineas = kLineasLargas;
        o.anio = 2026;
        datos::GeneraMuestra(o, d);
      },
      2026, dir.ruta());
  return cfg;
}

class ExportacionLarga : public Exportar {
 protected:
  // The voucher window on the long data, all of 2026 into "largo.txt".
  FrmExportacion* Prepara() {
    const std::string rutaApp = dir.ruta() + SEP;
    cfg = DatosLargos();
    cfg.RutaApp = rutaApp;
    FrmExportacion* f = AbreVentana(MDIFormMovi::OpcComprobantes);
    Escribe(f->Text1, QString::fromStdString(rutaApp));
    Fechas(f, "01012026", "31122026");
    Escribe(f->Text2, "largo.txt");
    return f;
  }
  // Waits for the run to have written something, and fails if it ended first.
  static void EsperaAvance(FrmExportacion* f, int mas = 0) {
    ASSERT_TRUE(Espera([&] { return f->Avance->value() > mas || !f->Exportando(); }));
    ASSERT_TRUE(f->Exportando()) << "la exportación terminó antes de lo que la prueba necesita";
  }
  QStringList Archivos() const {
    return QDir(QString::fromStdString(dir.ruta())).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }
  static std::vector<QWidget*> Campos(FrmExportacion* f) {
    return {f->Text1,          f->Text2,          f->Combo1,        f->Fechas->MeFec[0], f->Fechas->MeFec[1],
            f->Zonas->CheZon,  f->Zonas->DcZon,   f->Zonas->CheSub, f->Zonas->DcSub,     f->Command1,
            f->CmdPath0};
  }
};

TEST_F(ExportacionLarga, AvanzaSinBloquearYCancelarDejaElArchivoAnterior) {
  FrmExportacion* f = Prepara();
  Escribe(dir.ruta() + SEP + "largo.txt", "anterior\r\n");
  CajaMensaje::guion().respuestas = {QMessageBox::Yes};  // replace it
  int latidos = 0;
  QTimer latido;
  QObject::connect(&latido, &QTimer::timeout, [&] { ++latidos; });
  latido.start(10);

  QTest::mouseClick(f->Command1, Qt::LeftButton);
  ASSERT_TRUE(f->Exportando());
  for (QWidget* c : Campos(f)) EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
  EXPECT_TRUE(f->Command2->isEnabled());
  EXPECT_TRUE(f->Cancelar->isVisible());
  EXPECT_TRUE(f->Avance->isVisible());
  EXPECT_EQ(Foco(), f->Cancelar);
  // While it writes, the GUI thread runs: the timer fires, the bar moves on.
  EsperaAvance(f);
  const int antes = f->Avance->value();
  const int latidosAntes = latidos;
  EsperaAvance(f, antes);
  EXPECT_GT(latidos, latidosAntes);
  EXPECT_TRUE(f->LabAvance->text().contains(QStringLiteral("líneas escritas"))) << f->LabAvance->text().toStdString();
  // Past a thousand lines, the count with "." between thousands, as the summary's.
  EsperaAvance(f, 1000);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,3}(\\.\\d{3})+ líneas escritas, "))
                  .match(f->LabAvance->text())
                  .hasMatch())
      << f->LabAvance->text().toStdString();
  Captura(f, "exportar-comprobantes-en-curso");
  Captura(marco.get(), "avance-con-miles");

  // From the keyboard, twice: the second press finds the run stopping.
  QTest::keyClick(f->Cancelar, Qt::Key_Space);
  EXPECT_EQ(Foco(), f->Cancelar);
  QTest::keyClick(f->Cancelar, Qt::Key_Space);
  ASSERT_TRUE(Espera([f] { return !f->Exportando(); }));
  EXPECT_EQ(Lee("largo.txt"), QByteArray("anterior\r\n"));
  EXPECT_EQ(Archivos(), QStringList({"largo.txt"}));  // no temporary file left
  EXPECT_EQ(f->LabResumen->text(), "Exportación cancelada.");
  EXPECT_TRUE(f->LabResumen->isVisible());
  EXPECT_FALSE(f->Cancelar->isVisible());
  EXPECT_FALSE(f->Avance->isVisible());
  for (QWidget* c : Campos(f)) EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
  EXPECT_EQ(Foco(), f->Combo1);
  EXPECT_EQ(Cajas().size(), 1u);  // the replace question alone
}

TEST_F(ExportacionLarga, CerrarDuranteLaExportacionNoPreguntaYLaCancela) {
  enum Cierre { ConSalir, ConEscape, ConElCuadro, ElMarco };
  for (Cierre c : {ConSalir, ConEscape, ConElCuadro, ElMarco}) {
    SCOPED_TRACE(c);
    FrmExportacion* f = Prepara();
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    EsperaAvance(f);
    QPointer<FrmExportacion> vigia = f;
    switch (c) {
      case ConSalir: QTest::mouseClick(f->Command2, Qt::LeftButton); break;
      case ConEscape: QTest::keyClick(f->Cancelar, Qt::Key_Escape); break;
      case ConElCuadro: marco->Area->activeSubWindow()->close(); break;
      case ElMarco: marco->close(); break;
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vigia.isNull());
    EXPECT_TRUE(Cajas().empty());
    EXPECT_EQ(Archivos(), QStringList());
    if (c == ElMarco) marco.reset();
  }
}

TEST_F(Exportar, ElAvisoDeErrorDeUnaExportacionSeMuestraEnElHiloDeLaVentana) {
  ConDatos(Datos());
  Abre();
  FrmExportacion* f = AbreVentana(MDIFormMovi::OpcCreditos);
  Escribe(f->Text1, QString::fromStdString(dir.ruta() + SEP + "no existe" + SEP));
  Fechas(f, "01032026", "31032026");
  int enLaVentana = 0;
  CajaMensaje::guion().alMostrar = [&](const CajaMensaje::Registro&) {
    if (QThread::currentThread() == qApp->thread() && f->Exportando() && !f->Command1->isEnabled()) ++enLaVentana;
  };
  // Retry asks again; Abort ends the run.
  CajaMensaje::guion().respuestas = {QMessageBox::Retry, QMessageBox::Abort};
  Acepta(f);
  ASSERT_EQ(Cajas().size(), 2u);
  EXPECT_EQ(enLaVentana, 2);
  for (const auto& caja : Cajas()) {
    EXPECT_EQ(caja.titulo, "Error No.76");
    EXPECT_EQ(caja.porDefecto, QMessageBox::Abort);
    EXPECT_EQ(caja.textos, QStringList({"Anular", "Reintentar", "Omitir"}));
  }
  // The engine's outcome, the same line the command line ends with.
  EXPECT_EQ(f->LabResumen->text(), "Exportación anulada.");
  EXPECT_TRUE(f->Command1->isEnabled());
  EXPECT_EQ(f->cursor().shape(), Qt::ArrowCursor);
  // Omitir to the open: not written, said so, with no count for a file
  // that does not exist.
  Cajas().clear();
  CajaMensaje::guion().respuestas = {QMessageBox::Ignore};
  Acepta(f);
  EXPECT_EQ(Cajas().size(), 1u);
  const QString ruta = QString::fromStdString(dir.ruta() + SEP + "no existe" + SEP) + f->Text2->text();
  EXPECT_EQ(f->LabResumen->toolTip(), QStringLiteral("No se escribió el archivo — ") + ruta);
}

TEST_F(Exportar, ElFinDeUnaExportacionNoLeQuitaElFocoAOtraVentana) {
  ConDatos(Datos());
  Abre();
  Elige(MDIFormMovi::OpcConexion);
  auto* opciones = Ventana<FrmMovOpc>(MDIFormMovi::OpcConexion);
  FrmExportacion* f = AbreVentana(MDIFormMovi::OpcCreditos);
  Escribe(f->Text1, QString::fromStdString(dir.ruta() + SEP));
  Fechas(f, "01032026", "31032026");
  Escribe(f->Text2, "cre.txt");
  Escribe(dir.ruta() + SEP + "cre.txt", "anterior\r\n");
  // While the run waits on the replace question, the user goes on in the
  // options window.
  CajaMensaje::guion().alMostrar = [&](const CajaMensaje::Registro&) {
    marco->Area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(opciones->parentWidget()));
    opciones->TxtBas->setFocus();
  };
  CajaMensaje::guion().respuestas = {QMessageBox::No};
  Acepta(f);
  EXPECT_EQ(Foco(), opciones->TxtBas);
  EXPECT_EQ(Lee("cre.txt"), QByteArray("anterior\r\n"));
}

// The error prompt of a run, shown for real over its window: a picture of each.
TEST_F(Exportar, CapturaDelAvisoDeErrorConSuRuta) {
  ConDatos(Datos());
  Abre();
  FrmExportacion* f = AbreVentana(MDIFormMovi::OpcCreditos);
  Escribe(f->Text1, QString::fromStdString(dir.ruta() + SEP + "no existe" + SEP));
  Fechas(f, "01032026", "31032026");
  CajaMensaje::guion() = {};  // real boxes from here on
  QString texto;
  bool visto = false;
  QTimer mira;
  QObject::connect(&mira, &QTimer::timeout, [&] {
    auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!caja || visto || !QTest::qWaitForWindowExposed(caja)) return;
    visto = true;
    texto = caja->text();
    Captura(caja, "error-prompt-ruta");
    Captura(ConCaja(marco.get(), caja), "aviso-de-error-con-ruta");
    QTest::keyClick(caja, Qt::Key_Escape);  // "Anular"
  });
  mira.start(20);
  QTest::mouseClick(f->Command1, Qt::LeftButton);
  ASSERT_TRUE(Espera([f] { return !f->Exportando(); }));
  EXPECT_TRUE(visto);
  EXPECT_TRUE(texto.startsWith(QStringLiteral("Se ha producido un error: "))) << texto.toStdString();
  CajaMensaje::guion().activo = true;
}

}  // namespace
}  // namespace velorina::prueba
