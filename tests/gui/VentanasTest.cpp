// The frame's children as a user moves between them: which one comes to the
// front, which settings a window opens on, one prompt for one failure, and
// the strip's summary whole at the window's size.
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextLayout>
#include <QThread>
#include <QTimer>

#include <chrono>

#include "Escritorio.h"
#include "dialogs/Corrida.h"
#include "dialogs/FiltroZonas.h"
#include "dialogs/FrmExport.h"
#include "dialogs/FrmMovOpc.h"
#include "dialogs/RangoFechas.h"
#include "platform/qt/CampoFecha.h"

namespace velorina::prueba {
namespace {

using V = std::vector<Valor>;

class Ventanas : public Escritorio {
 protected:
  QMdiSubWindow* Sub(int indice) { return qobject_cast<QMdiSubWindow*>(marco->Forma(indice)->parentWidget()); }
  QMdiSubWindow* Arriba() { return marco->Area->subWindowList(QMdiArea::StackingOrder).last(); }
  // movi.ini beside the program, naming a data directory.
  void Ini(const std::string& carpeta) {
    Escribe(dir.ruta() + SEP + "movi.ini",
            "{TYPE}=JET\r\n{SERVER}=" + carpeta + SEP + "\r\n{DBNAME}=" + cfg.CnnBase + "\r\n{USERNAME}=\r\n{PASSWORD}=\r\n");
  }
  // A data directory of its own under the test's folder.
  std::string Datos(const std::string& nombre, const Fixtura& f = {}) {
    const std::string carpeta = dir.ruta() + SEP + nombre;
    const std::string rutaApp = cfg.RutaApp;
    const MdMovi hecho = CreaDatosSqlite(f, carpeta);
    cfg.CnnBase = hecho.CnnBase;
    cfg.RutaApp = rutaApp;
    return carpeta;
  }
  std::string Origen(const std::string& carpeta) const { return carpeta + SEP + "." + cfg.CnnBase; }
  // Settings in memory naming a directory that is not there.
  void SinDatos() {
    cfg.CnnCargada = true;
    cfg.CnnTipo = "JET";
    cfg.CnnServidor = dir.ruta() + SEP + "no existe" + SEP;
    cfg.CnnBase = "dbcon26.mdb";
  }
  static void Acepta(FrmExportacion* f) {
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    ASSERT_TRUE(Espera([f] { return !f->Exportando(); }));
  }
};

// After a child closes, the one active before it comes back to the front:
// Comprobantes, Créditos, then Comprobantes again, Opciones, and Escape.
TEST_F(Ventanas, AlCerrarseUnaVuelveLaQueEstabaActivaAntes) {
  ConDatos();
  Abre();
  Elige(MDIFormMovi::OpcComprobantes);
  Elige(MDIFormMovi::OpcCreditos);
  Elige(MDIFormMovi::OpcComprobantes);
  Elige(MDIFormMovi::OpcConexion);
  ASSERT_EQ(Arriba(), Sub(MDIFormMovi::OpcConexion));
  QTest::keyClick(Ventana<FrmMovOpc>(MDIFormMovi::OpcConexion)->TxtUsu, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(marco->Area->activeSubWindow(), Sub(MDIFormMovi::OpcComprobantes));
  EXPECT_EQ(Arriba(), Sub(MDIFormMovi::OpcComprobantes));
  EXPECT_TRUE(Cajas().empty());
}

// A child chosen while a prompt of another one is up comes to the front and
// stays there; the menu and a press on its title bar raise a child the area
// counts active already.
TEST_F(Ventanas, LaVentanaActivaEstaDelante) {
  Abre();
  Elige(MDIFormMovi::OpcConexion);
  QMdiSubWindow* opciones = Sub(MDIFormMovi::OpcConexion);
  SinDatos();
  CajaMensaje::guion().alMostrar = [&](const CajaMensaje::Registro&) {
    CajaMensaje::guion().alMostrar = nullptr;
    marco->Area->setActiveSubWindow(opciones);
  };
  CajaMensaje::guion().respuestas = {QMessageBox::Abort};
  Elige(MDIFormMovi::OpcCreditos);
  QApplication::processEvents();
  ASSERT_EQ(Cajas().size(), 1u);
  EXPECT_EQ(marco->Area->activeSubWindow(), opciones);
  EXPECT_EQ(Arriba(), opciones);

  Sub(MDIFormMovi::OpcCreditos)->raise();
  Elige(MDIFormMovi::OpcConexion);
  EXPECT_EQ(Arriba(), opciones);
  Sub(MDIFormMovi::OpcCreditos)->raise();
  QTest::mouseClick(opciones, Qt::LeftButton, {}, QPoint(opciones->width() / 2, 4));
  EXPECT_EQ(Arriba(), opciones);
  EXPECT_EQ(Cajas().size(), 1u);
}

// A window opened after the settings file changed shows and opens what the
// file names, as a run would: not the folder the program read at start-up,
// nor a prompt about a source the file no longer names.
TEST_F(Ventanas, AlAbrirseLeeLosAjustesDelArchivo) {
  const std::string uno = Datos("uno"), dos = Datos("dos");
  struct Caso {
    const char* como;
    std::function<void()> antes;
  };
  const Caso casos[] = {
      {"otra carpeta", [&] { cfg.CnnServidor = uno + SEP; }},
      {"una carpeta que no está", [&] { SinDatos(); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.como);
    cfg.CnnCargada = true;
    cfg.CnnTipo = "JET";
    const std::string base = cfg.CnnBase;
    c.antes();
    cfg.CnnBase = base;
    Abre();
    Ini(dos);
    for (int opcion : {MDIFormMovi::OpcCreditos, MDIFormMovi::OpcComprobantes}) {
      Elige(opcion);
      auto* f = Ventana<FrmExportacion>(opcion);
      EXPECT_EQ(f->LabCnn->toolTip().toStdString(), Origen(dos));
      EXPECT_EQ(f->Tag, "1");
      EXPECT_TRUE(f->CnnPar && f->CnnPar->Abierta());
    }
    EXPECT_TRUE(Cajas().empty());
    EXPECT_EQ(cfg.CnnServidor, dos + SEP);
    marco.reset();
  }
}

// A parameters database that does not open: one prompt for one open, the
// window's own activation given up until the settings change or the user
// asks again; what was typed meanwhile stays when the source comes back.
TEST_F(Ventanas, UnAvisoPorConexionFallidaYLosCamposSeQuedan) {
  const std::string buena = Datos("buena");
  SinDatos();
  Abre();
  CajaMensaje::guion().respuestas = {QMessageBox::Abort};
  Elige(MDIFormMovi::OpcCreditos);
  auto* f = Ventana<FrmExportacion>(MDIFormMovi::OpcCreditos);
  ASSERT_EQ(Cajas().size(), 1u);
  EXPECT_EQ(f->Tag, "0");
  // Away and back: the frame, another child.
  QApplication::setActiveWindow(nullptr);
  QApplication::setActiveWindow(marco.get());
  Elige(MDIFormMovi::OpcConexion);
  marco->Area->setActiveSubWindow(Sub(MDIFormMovi::OpcCreditos));
  QApplication::processEvents();
  EXPECT_EQ(Cajas().size(), 1u);
  // Typed while the source is missing.
  const QString carpeta = QString::fromStdString(dir.ruta() + SEP + "salidas" + SEP);
  Escribe(f->Text1, carpeta);
  Escribe(f->Fechas->MeFec[0], "01032026");
  Escribe(f->Fechas->MeFec[1], "15032026");
  Sale(f->Fechas->MeFec[1]);
  Escribe(f->Text2, "a mano");
  // The file names good data now: the next activation opens it, and keeps
  // every field as typed.
  Ini(buena);
  marco->Area->setActiveSubWindow(Sub(MDIFormMovi::OpcConexion));
  marco->Area->setActiveSubWindow(Sub(MDIFormMovi::OpcCreditos));
  QApplication::processEvents();
  EXPECT_EQ(Cajas().size(), 1u);
  EXPECT_EQ(f->Tag, "1");
  EXPECT_EQ(f->Text1->toPlainText(), carpeta);
  EXPECT_EQ(f->Text2->text(), "a mano");
  EXPECT_EQ(f->Fechas->FechaDe(0), (Fecha{2026, 3, 1}));
  EXPECT_EQ(f->Fechas->FechaDe(1), (Fecha{2026, 3, 15}));
}

// "Opciones" pointed at a damaged parameters file while both export windows
// are open: one prompt, not one per window; each window then opens the file
// on its own next run.
TEST_F(Ventanas, UnAvisoParaLasDosVentanasQueSiguenLosAjustes) {
  ConDatos();
  Abre();
  Elige(MDIFormMovi::OpcComprobantes);
  Elige(MDIFormMovi::OpcCreditos);
  const std::string danada = dir.ruta() + SEP + "dañada";
  QDir().mkpath(QString::fromStdString(danada));
  Escribe(danada + SEP + "dbpar.mdb", std::string(4096, 'x'));
  Elige(MDIFormMovi::OpcConexion);
  auto* opciones = Ventana<FrmMovOpc>(MDIFormMovi::OpcConexion);
  opciones->CboMot->setCurrentIndex(1);
  opciones->TxtSer->setText(QString::fromStdString(danada));
  CajaMensaje::guion().respuestas = {QMessageBox::Abort};
  QTest::mouseClick(opciones->Command1, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(Cajas().size(), 1u);
  EXPECT_TRUE(Cajas()[0].titulo.startsWith("Error No."));
  for (int opcion : {MDIFormMovi::OpcComprobantes, MDIFormMovi::OpcCreditos}) {
    auto* f = Ventana<FrmExportacion>(opcion);
    EXPECT_FALSE(f->CnnPar->Abierta());
    EXPECT_TRUE(f->StrCnnPar.empty());
    EXPECT_EQ(f->LabCnn->toolTip().toStdString(), danada + SEP + "." + cfg.CnnBase);
  }
  // Coming back to a window asks nothing again; "Aceptar" does.
  marco->Area->setActiveSubWindow(Sub(MDIFormMovi::OpcComprobantes));
  QApplication::processEvents();
  EXPECT_EQ(Cajas().size(), 1u);
  auto* creditos = Ventana<FrmExportacion>(MDIFormMovi::OpcCreditos);
  marco->Area->setActiveSubWindow(Sub(MDIFormMovi::OpcCreditos));
  QApplication::processEvents();
  QTest::mouseClick(creditos->Command1, Qt::LeftButton);
  EXPECT_EQ(Cajas().size(), 2u);
}

// The run's clock stands still while a question waits for its answer.
TEST_F(Ventanas, ElRelojDelAvanceSeDetieneEnLaPregunta) {
  ConDatos();
  const std::string ruta = dir.ruta() + SEP + "cre.txt";
  Escribe(ruta, "anterior\r\n");
  QObject contexto;
  bool fin = false;
  std::unique_ptr<Corrida> c;
  std::chrono::steady_clock::duration antes{}, despues{};
  CajaMensaje::guion().alMostrar = [&](const CajaMensaje::Registro&) {
    antes = c->Transcurrido();
    QThread::msleep(30);
    despues = c->Transcurrido();
  };
  CajaMensaje::guion().respuestas = {QMessageBox::No};
  Pedido pedido;
  pedido.ruta = ruta;
  pedido.desde = {2026, 3, 1};
  pedido.hasta = {2026, 3, 31};
  c = std::make_unique<Corrida>(Corrida::Parametros{cfg, pedido}, nullptr, aviso, &contexto, [&] { fin = true; });
  ASSERT_TRUE(Espera([&] { return fin; }));
  ASSERT_EQ(Cajas().size(), 1u);
  EXPECT_EQ(antes, despues);
  EXPECT_GT(antes.count(), 0);
  c->Espera();
  EXPECT_GE(c->resumen().espera, 0.03);
}

// The longest summaries (large totals, a year not read, a wait on the
// question) stand whole in the window: every line inside the window and its
// frame, the path last.
TEST_F(Ventanas, ElResumenEnteroEnLaVentana) {
  const Moneda grande = *LeeMoneda("3162854508.5086");
  Fixtura datos;
  datos.tablas = {
      {"NIT", {V{"800123", "Cliente Norte", 1, "Z1", "S1"}}},
      {"MOVIMIENTO",
       {V{"RC", 1, "01", Fecha{2026, 3, 5}, "110505", "15", "Pago", "800123", Valor(grande), Moneda::Entera(0), "REC",
          "RC", "7"},
        V{"RC", 2, "01", Fecha{2026, 3, 6}, "110505", "16", "Pago", "800123", Moneda::Entera(0), Valor(grande), "REC",
          "RC", "7"}}},
  };
  ConDatos(datos);
  Abre();
  Elige(MDIFormMovi::OpcComprobantes);
  auto* f = Ventana<FrmExportacion>(MDIFormMovi::OpcComprobantes);
  QMdiSubWindow* sub = Sub(MDIFormMovi::OpcComprobantes);
  const QSize inicial = f->size();
  const std::string carpeta = dir.ruta() + SEP + "una carpeta de salida con un nombre largo" + SEP;
  QDir().mkpath(QString::fromStdString(carpeta));
  Escribe(carpeta + "comprobantes.txt", "anterior\r\n");
  Escribe(f->Text1, QString::fromStdString(carpeta));
  Escribe(f->Fechas->MeFec[0], "01032026");
  Escribe(f->Fechas->MeFec[1], "31012027");
  Sale(f->Fechas->MeFec[1]);
  Escribe(f->Text2, "comprobantes.txt");
  CajaMensaje::guion().alMostrar = [](const CajaMensaje::Registro&) { QThread::msleep(100); };
  CajaMensaje::guion().respuestas = {QMessageBox::Yes};
  Acepta(f);
  const QString resumen = f->LabResumen->toolTip();
  ASSERT_TRUE(resumen.contains("no se leyeron los movimientos de 2027")) << resumen.toStdString();
  ASSERT_TRUE(resumen.contains(" s de espera)")) << resumen.toStdString();
  EXPECT_TRUE(resumen.contains("débitos 3.162.854.508,5086, créditos 3.162.854.508,5086")) << resumen.toStdString();
  // Every line of the label inside it, the label inside the window, the
  // window inside its frame.
  QLabel* l = f->LabResumen;
  EXPECT_LE(l->heightForWidth(l->width()), l->height());
  EXPECT_TRUE(f->rect().contains(l->geometry())) << l->geometry().bottom() << " " << f->height();
  EXPECT_TRUE(sub->rect().contains(f->geometry())) << f->geometry().bottom() << " " << sub->height();
  EXPECT_GT(f->height(), inicial.height());
  EXPECT_EQ(f->width(), inicial.width());
  // The path, then the review of the sample's vouchers, beside its button.
  const QStringList lineas = l->text().split('\n');
  ASSERT_EQ(lineas.size(), 3);
  EXPECT_TRUE(lineas[1].endsWith("comprobantes.txt")) << lineas[1].toStdString();
  EXPECT_TRUE(lineas[2].startsWith("Revisión: ")) << lineas[2].toStdString();
  EXPECT_TRUE(f->CmdRevision->isVisible());
  EXPECT_FALSE(l->geometry().intersects(f->CmdRevision->geometry()));
  EXPECT_TRUE(f->rect().contains(f->CmdRevision->geometry()));
  Captura(marco.get(), "comprobantes-resumen-de-un-anio");
  // A short summary afterwards: the window back to its own size.
  CajaMensaje::guion() = {};
  CajaMensaje::guion().activo = true;
  CajaMensaje::guion().respuestas = {QMessageBox::No};
  Acepta(f);
  EXPECT_EQ(l->text(), "Exportación cancelada.");
  EXPECT_EQ(f->size(), inicial);
}

// "Ubicación de Archivo:" shows two whole lines of a long path wherever it
// is scrolled to: the lines stand in the same two places at its start, in
// its middle and at its end, never half of one at the top or the bottom, and
// no blank below the second.
TEST_F(Ventanas, LaUbicacionMuestraDosLineasEnteras) {
  ConDatos();
  Abre();
  Elige(MDIFormMovi::OpcCreditos);
  QPlainTextEdit* t = Ventana<FrmExportacion>(MDIFormMovi::OpcCreditos)->Text1;
  const QFontMetrics fm = t->fontMetrics();
  EXPECT_EQ(t->viewport()->height(), fm.lineSpacing() + fm.height());
  Escribe(t, "/home/usuario/Documentos/Contabilidad 2026/salidas de exportacion/creditos-del-mes-de-marzo/"
             "segunda-quincena/revisadas/por-el-contador/antes-de-enviarlas-al-banco/");
  ASSERT_GE(t->document()->firstBlock().layout()->lineCount(), 3);
  const int alto = t->viewport()->height();
  std::vector<std::pair<int, int>> lugares;
  for (QTextCursor::MoveOperation donde : {QTextCursor::Start, QTextCursor::Down, QTextCursor::End, QTextCursor::Up}) {
    t->moveCursor(donde);
    QApplication::processEvents();
    const QRect arriba = t->cursorRect(t->cursorForPosition(QPoint(1, 1)));
    const QRect abajo = t->cursorRect(t->cursorForPosition(QPoint(1, alto - 1)));
    lugares.emplace_back(arriba.top(), abajo.top());
    EXPECT_EQ(abajo.top() - arriba.top(), fm.lineSpacing());
    EXPECT_LE(abajo.bottom(), alto);
  }
  // Within the pixel by which a font's lines overlap (its leading below 0).
  const int holgura = std::max(0, -fm.leading());
  for (const auto& l : lugares) {
    EXPECT_LE(std::abs(l.first - lugares.front().first), holgura);
    EXPECT_LE(std::abs(l.second - lugares.front().second), holgura);
  }
}

// Pixels of `ventana` as the screen shows them that differ from what the
// window paints, outside `caja` (in global coordinates).
int Diferencias(QWidget* ventana, const QRect& caja) {
  const QPoint origen = ventana->mapToGlobal(QPoint(0, 0));
  const QImage pantalla = QGuiApplication::primaryScreen()
                              ->grabWindow(0, origen.x(), origen.y(), ventana->width(), ventana->height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
  const QImage propia = ventana->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int distintos = 0;
  for (int y = 0; y < std::min(pantalla.height(), propia.height()); ++y)
    for (int x = 0; x < std::min(pantalla.width(), propia.width()); ++x)
      if (!caja.contains(origen + QPoint(x, y)) && pantalla.pixel(x, y) != propia.pixel(x, y)) ++distintos;
  return distintos;
}

// The credits window under the real prompt of its connection, as the screen
// shows it: drawn whole, its own grey behind its labels; and under a prompt
// raised as "Opciones" closes, no empty frame of "Opciones" left over it.
// Run again on a virtual X display (gui.xvfb.Ventanas), where the screen is
// what the X server holds.
TEST_F(Ventanas, BajoElAvisoDeConexionLaVentanaSeVeEntera) {
  SinDatos();
  // On the screen; without a window manager X gives it no activation.
  marco = std::make_unique<MDIFormMovi>(cfg, aviso);
  marco->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(marco.get()));
  QApplication::setActiveWindow(marco.get());
  CajaMensaje::guion() = {};  // real boxes
  std::vector<int> diferencias;
  QTimer mira;
  QObject::connect(&mira, &QTimer::timeout, [&] {
    auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!caja || !caja->property("vista").isNull() || !QTest::qWaitForWindowExposed(caja)) return;
    caja->setProperty("vista", true);
    QTest::qWait(100);  // what the window server does with the exposure
    auto* f = Ventana<FrmExportacion>(MDIFormMovi::OpcCreditos);
    const QRect donde(caja->frameGeometry());
    diferencias.push_back(Diferencias(f, donde) * 1000 / (f->width() * f->height()));
    if (diferencias.size() == 1) Captura(ConCaja(marco.get(), caja), "creditos-y-aviso-de-conexion");
    QTest::keyClick(caja, Qt::Key_Escape);  // "Anular"
  });
  mira.start(20);
  Elige(MDIFormMovi::OpcCreditos);
  ASSERT_EQ(diferencias.size(), 1u);
  // "Opciones" over it; the file then names another missing folder, and
  // Escape closes "Opciones": the credits window tries that folder.
  Elige(MDIFormMovi::OpcConexion);
  Ini(dir.ruta() + SEP + "tampoco");
  QTest::keyClick(Ventana<FrmMovOpc>(MDIFormMovi::OpcConexion)->TxtUsu, Qt::Key_Escape);
  ASSERT_TRUE(Espera([&] { return diferencias.size() == 2; }));
  mira.stop();
  CajaMensaje::guion().activo = true;
  // Per thousand pixels: a caret may blink between the two pictures.
  for (int d : diferencias) EXPECT_LE(d, 5);
}

}  // namespace
}  // namespace velorina::prueba
