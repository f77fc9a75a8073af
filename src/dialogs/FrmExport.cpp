#include "FrmExport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <optional>

#include "../export/Exportacion.h"
#include "../platform/Texto.h"
#include "../platform/db/Conexion.h"
#include "../platform/qt/CajaMensaje.h"
#include "../platform/qt/CampoFecha.h"
#include "../platform/qt/DataCombo.h"
#include "../platform/qt/Twips.h"
#include "../settings/AjustesEnDisco.h"
#include "Apariencia.h"
#include "Corrida.h"
#include "FiltroZonas.h"
#include "FrmRevision.h"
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

// Height of the strip below the window's own controls: progress while a run
// goes, its summary afterwards.
constexpr int kFranjaTw = 720;
// How often the progress shown is brought up to date.
constexpr int kRefrescoMs = 200;

// The items of a summary (", " between them) kept whole: a line may break
// between two items, never between a number and its words.
QString ItemsEnteros(const QString& texto) {
  const QString separador = QStringLiteral(", ");
  QStringList items = texto.split(separador);
  for (QString& item : items) item.replace(QLatin1Char(' '), QChar(0x00A0));
  return items.join(separador);
}

// The text's distance from the sides of a field, as Qt draws it.
constexpr int kMargenTexto = 4;

// The output folder: one line of a path, though shown over two. Enter and a
// pasted text add no line break.
class CampoCarpeta : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

  // Room for exactly two lines inside the frame, the rest above and below
  // them: a long path scrolls a whole line at a time, with no half line at
  // the top or the bottom and no blank below the last one.
  void DosLineas() {
    document()->setDocumentMargin(0);
    // Lines stand a line spacing apart, each as tall as the font.
    const int libre = std::max(0, contentsRect().height() - fontMetrics().lineSpacing() - fontMetrics().height());
    setViewportMargins(kMargenTexto, libre / 2, kMargenTexto, libre - libre / 2);
    // The margins in the field's own white (or grey, when it is off).
    QPalette colores = palette();
    for (QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      colores.setColor(grupo, QPalette::Window, colores.color(grupo, QPalette::Base));
    setPalette(colores);
    setAutoFillBackground(true);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      e->ignore();
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }
  void insertFromMimeData(const QMimeData* datos) override {
    if (!datos->hasText()) return;
    QString texto = datos->text();
    texto.remove(QLatin1Char('\r'));
    texto.remove(QLatin1Char('\n'));
    textCursor().insertText(texto);
  }
};

}  // namespace

FrmExportacion::FrmExportacion(const DatosExportacion& datos, MdMovi& cfg, Interlocutor& interlocutor, QWidget* padre)
    : FormaHija(padre), datos_(datos), cfg_(cfg), interlocutor_(interlocutor) {
  setObjectName(QLatin1String(datos.nombre));
  setWindowTitle(datos.titulo);
  AplicaApariencia(this, datos.anchoTw, datos.altoTw + kFranjaTw);

  // Created in tab order.
  auto* carpeta = new CampoCarpeta(this);
  Text1 = carpeta;
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setGeometry(TwRect(1680, 120, 4695, 500));
  carpeta->DosLineas();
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
  Command1 = Boton(this, "Command1", QStringLiteral("&Aceptar"), TwRect(datos.Command1));
  Command2 = Boton(this, "Command2", QStringLiteral("&Salir"), TwRect(datos.Command2));
  // Under "Salir", in the strip; reached from it by Tab while a run goes.
  const int franja = datos.altoTw;
  Cancelar = Boton(this, "Cancelar", QStringLiteral("&Cancelar"),
                   TwRect(datos.Command2.x(), franja + 165, datos.Command2.width(), datos.Command2.height()));
  CmdPath0 = Boton(this, "CmdPath_0", QStringLiteral("..."), TwRect(6480, 120, 375, 315));
  Label4 = Etiqueta(this, "Label4", QStringLiteral("Ubicación de Archivo:"), 120, 120, 1680);
  Label5 = Etiqueta(this, "Label5", QStringLiteral("Nombre de Archivo:"), 120, 615, 1680);
  LabCnn = Etiqueta(this, "LabCnn", QStringLiteral("conexión"), datos.LabCnn.x(), datos.LabCnn.y());
  // Clear of the buttons' row, which it would touch in the credits window.
  LabCnn->move(LabCnn->x(), std::max(LabCnn->y(), Command1->geometry().bottom() + 3));

  // Each label, and each check box's caption, on its field's baseline.
  AlineaCon(Label4, Text1);
  AlineaCon(Label5, Text2);
  if (Label1) AlineaCon(Label1, Combo1);
  AlineaCon(Fechas->Label2, Fechas->MeFec[0]);
  AlineaCon(Fechas->Label3, Fechas->MeFec[1]);
  AlineaCon(Zonas->CheZon, Zonas->DcZon);
  AlineaCon(Zonas->CheSub, Zonas->DcSub);

  auto* linea = new QFrame(this);
  linea->setFrameShape(QFrame::HLine);
  linea->setFrameShadow(QFrame::Sunken);
  linea->setGeometry(0, Tw(franja) - 1, width(), 2);
  LabAvance = new QLabel(this);
  LabAvance->setObjectName(QStringLiteral("LabAvance"));
  LabAvance->setGeometry(TwRect(120, franja + 202, 2400, 300));
  Avance = new QProgressBar(this);
  Avance->setObjectName(QStringLiteral("Avance"));
  Avance->setGeometry(TwRect(2580, franja + 202, datos.Command2.x() - 120 - 2580, 300));
  Avance->setRange(0, 0);  // how many lines a run writes is known only at its end
  Avance->setTextVisible(false);
  LabResumen = new QLabel(this);
  LabResumen->setObjectName(QStringLiteral("LabResumen"));
  LabResumen->setGeometry(TwRect(120, franja + 60, datos.anchoTw - 240, kFranjaTw - 120));
  LabResumen->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabResumen->setTextFormat(Qt::PlainText);
  LabResumen->setWordWrap(true);
  LabResumen->setTextInteractionFlags(Qt::TextSelectableByMouse);
  altoResumen_ = LabResumen->height();
  // Where "Cancelar" stands while a run goes: the two never show together.
  CmdRevision = Boton(this, "CmdRevision", QStringLiteral("&Revisión…"),
                      TwRect(datos.Command2.x(), franja + 165, datos.Command2.width(), datos.Command2.height()));
  // In the free row between the last field and the buttons.
  const int debajo = datos.DcSub.y() + datos.DcSub.height();
  const int altoExportado = 255;
  LabExportado = new QLabel(this);
  LabExportado->setObjectName(QStringLiteral("LabExportado"));
  LabExportado->setGeometry(TwRect(datos.CheZon.x(), debajo + (datos.Command1.y() - debajo - altoExportado) / 2,
                                   datos.anchoTw - 2 * datos.CheZon.x(), altoExportado));
  LabExportado->setTextFormat(Qt::PlainText);
  for (QWidget* w : {static_cast<QWidget*>(LabAvance), static_cast<QWidget*>(Avance), static_cast<QWidget*>(Cancelar),
                     static_cast<QWidget*>(CmdRevision), static_cast<QWidget*>(LabExportado)})
    w->hide();
  reloj_ = new QTimer(this);
  reloj_->setInterval(kRefrescoMs);

  connect(CmdPath0, &QPushButton::clicked, this, [this] { CmdPath_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { CierraForma(); });
  // Stays enabled once pressed: the focus is not pushed on to "Salir".
  connect(Cancelar, &QPushButton::clicked, this, [this] {
    if (corrida_) corrida_->Cancela();
  });
  connect(reloj_, &QTimer::timeout, this, [this] { MuestraAvance(); });
  connect(CmdRevision, &QPushButton::clicked, this, [this] { AbreRevision(); });
  for (CampoFecha* campo : Fechas->MeFec) connect(campo, &CampoFecha::LostFocus, this, [this] { MuestraExportado(); });
  if (Combo1) connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { MuestraExportado(); });
}

FrmExportacion::~FrmExportacion() { CierraPropio(); }

void FrmExportacion::Activacion() {
  // Once per window; an activation stopped by Abort runs whole again when the
  // settings change, when the window is chosen from the menu or on "Aceptar":
  // coming back to it alone asks nothing again.
  // A window whose activation was stopped keeps its connection as it is
  // while a run uses it. Coming back to it, it follows the settings.
  if (activando_) return;
  // The settings as the file says now, as before each run: a window opened
  // after the file changed shows, and opens, what it names.
  if (!Exportando()) ReleeAjustes(cfg_);
  if (fallida_ && *fallida_ == CadenaPar()) return;
  fallida_.reset();
  if (Iniciada()) {
    SigueAjustes();
    return;
  }
  if (Exportando()) return;
  activando_ = true;
  setCursor(Qt::WaitCursor);
  Guardia g(interlocutor_);
  try {
    // The fields' defaults once: what the user typed while the connection
    // failed stays.
    if (!rellena_) {
      Text1->setPlainText(QString::fromStdString(CarpetaSalida(cfg_)));
      Fechas->Inicia();
      if (Combo1) {
        Combo1->clear();
        Combo1->addItems({QStringLiteral("Recibos de caja"), QStringLiteral("Consignaciones"),
                          QStringLiteral("Egresos"), QStringLiteral("Transferencias"), QStringLiteral("Todos")});
        Combo1->setCurrentIndex(TipoComprobante::Todos);
      }
      rellena_ = true;
      Text1->setFocus();
      MuestraExportado();
    }
    MuestraOrigen();
    Zonas->Prepara();
    AbreCnnPar(g);
    Zonas->CreaRecordsets();
    Tag = QStringLiteral("1");
  } catch (const Abortado&) {
    fallida_ = CadenaPar();
  }
  unsetCursor();
  activando_ = false;
}

void FrmExportacion::Elegida() {
  fallida_.reset();
  Activacion();
}

void FrmExportacion::DejaConexion() {
  if (!Iniciada() || activando_) return;
  if (Exportando()) {
    ajustesPendientes_ = true;
    return;
  }
  MuestraOrigen();
  Zonas->Cierra();
  if (CnnPar) CnnPar->Close();
  StrCnnPar.clear();
  fallida_ = CadenaPar();
}

void FrmExportacion::MuestraOrigen() {
  const QString origen = cfg_.CnnCargada ? QString::fromStdString(OrigenDatos(cfg_))
                                         : QStringLiteral("no hay información de conexión");
  // A long data directory shortened in the middle, whole in the tip.
  const int ancho = width() - LabCnn->x() - Tw(120);
  LabCnn->setText(LabCnn->fontMetrics().elidedText(origen, Qt::ElideMiddle, ancho));
  LabCnn->setToolTip(origen);
  LabCnn->adjustSize();
}

std::string FrmExportacion::CadenaPar() const { return CadenaParametros(cfg_); }

void FrmExportacion::AbreCnnPar(Guardia& g) {
  CnnPar = std::make_unique<Conexion>();
  StrCnnPar = CadenaPar();
  // The window drawn whole before a prompt about its connection stands over it.
  if (QWidget* ventana = parentWidget() ? parentWidget() : this; ventana->isVisible()) ventana->repaint();
  g.Paso([&] { CnnPar->Open(StrCnnPar); });
}

bool FrmExportacion::SigueAjustes() {
  // Before its first activation the window has read nothing yet.
  if (!Iniciada() || activando_) return true;
  if (Exportando()) {
    ajustesPendientes_ = true;
    return true;
  }
  ajustesPendientes_ = false;
  MuestraOrigen();
  if (CadenaPar() == StrCnnPar) return true;
  setCursor(Qt::WaitCursor);
  bool sigue = true;
  Guardia g(interlocutor_);
  try {
    Zonas->Cierra();
    if (CnnPar) CnnPar->Close();
    AbreCnnPar(g);
    sigue = Zonas->Recarga();
  } catch (const Abortado&) {
    sigue = false;
  }
  // Given up: the next run tries again, an activation once the settings change.
  if (!sigue) {
    StrCnnPar.clear();
    fallida_ = CadenaPar();
  }
  unsetCursor();
  return sigue;
}

void FrmExportacion::CmdPath_Click() {
  Guardia g(interlocutor_);
  try {
    // Where the folder field points, with the name field's name: the dialog
    // starts from what the window holds (a folder that is not there, or
    // none, from the default output folder).
    const QString carpeta = Text1->toPlainText().trimmed();
    Cmd1.InitDir = !carpeta.isEmpty() && QFileInfo(carpeta).isDir() ? carpeta
                                                                     : QString::fromStdString(CarpetaSalida(cfg_));
    Cmd1.FileName = Text2->text().trimmed();
    // The default names have no extension: every file listed first, so
    // that the files this window wrote are seen.
    Cmd1.Filter = QStringLiteral("Todos los archivos (*)|*|Archivos de texto (*.txt)|*.txt");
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
  const auto r = ChecaExportacion(Fechas->FechaDe(0), Fechas->FechaDe(1), Zonas->Estado());
  if (!r) return true;
  CajaMensaje::Advertencia(QString::fromStdString(r->mensaje), QString::fromStdString(r->titulo));
  switch (r->campo) {
    case CampoExportacion::Desde: Fechas->MeFec[0]->setFocus(); break;
    case CampoExportacion::Hasta: Fechas->MeFec[1]->setFocus(); break;
    case CampoExportacion::Zona: Zonas->DcZon->setFocus(); break;
    case CampoExportacion::Subzona: Zonas->DcSub->setFocus(); break;
  }
  return false;
}

void FrmExportacion::Command1_Click() {
  Fechas->SalAntesDeAceptar(Command1);
  if (Exportando()) return;
  // The settings as the file says now: the run and the window's own
  // connection read the same data.
  ReleeAjustes(cfg_);
  fallida_.reset();
  if (!Iniciada()) {
    Activacion();
    if (!Iniciada()) return;
  }
  if (!SigueAjustes() || !Checa()) return;
  Guardia g(interlocutor_);
  try {
    QString carpeta = Text1->toPlainText();
    if (!carpeta.endsWith(QLatin1Char(SEP))) carpeta += QLatin1Char(SEP);
    if (EsBlanco(Text2->text().toStdString()))
      Text2->setText(Fechas->NombrePorDefecto(*Fechas->FechaDe(0), *Fechas->FechaDe(1)));
    g.Paso([&] { Exporta((carpeta + Text2->text()).toStdString()); });
  } catch (const Abortado&) {
  }
}

void FrmExportacion::Exporta(const std::string& ruta) {
  Corrida::Parametros p{cfg_, Pedido{}};
  if (Combo1) p.pedido.tipo = static_cast<std::int16_t>(Combo1->currentIndex());
  p.pedido.ruta = ruta;
  p.pedido.desde = *Fechas->FechaDe(0);
  p.pedido.hasta = *Fechas->FechaDe(1);
  p.pedido.filtro = Zonas->Estado();
  // The run's first question is delivered once this returns to the event loop.
  corrida_ = std::make_unique<Corrida>(std::move(p), CnnPar.get(), interlocutor_, this, [this] { Terminada(); });
  Ocupada(true);
  MuestraAvance();
  reloj_->start();
}

void FrmExportacion::Terminada() {
  if (!corrida_) return;  // the window closed meanwhile
  reloj_->stop();
  corrida_->Espera();
  // The engine says how the run ended; the command line says the same.
  const Resultado& resultado = corrida_->resultado();
  const QString linea = QString::fromStdString(TextoDesenlace(resultado.resumen, corrida_->Contable()));
  const std::vector<std::string> mas = LineasAdicionales(resultado);
  revision_ = resultado.revision && !resultado.revision->Limpia() ? resultado.revision : nullptr;
  corrida_.reset();
  if (ajustesPendientes_) SigueAjustes();
  // The focus comes back only where the run left it: not taken from
  // another window the user went on to meanwhile.
  const QWidget* foco = QApplication::focusWidget();
  const bool aqui = !foco || foco == this || isAncestorOf(foco);
  Ocupada(false);
  MuestraResumen(linea, mas);
  MuestraExportado();
  if (!aqui) return;
  if (Combo1)
    Combo1->setFocus();
  else
    Fechas->MeFec[0]->setFocus();
}

void FrmExportacion::Ocupada(bool ocupada) {
  QWidget* const campos[] = {Text1,         Text2,        Combo1,        Fechas->MeFec[0], Fechas->MeFec[1],
                             Zonas->CheZon, Zonas->DcZon, Zonas->CheSub, Zonas->DcSub,     Command1,
                             CmdPath0};
  for (QWidget* c : campos)
    if (c) c->setEnabled(!ocupada);
  LabResumen->setVisible(!ocupada);
  if (ocupada) CmdRevision->hide();
  LabAvance->setVisible(ocupada);
  Avance->setVisible(ocupada);
  Cancelar->setVisible(ocupada);
  if (ocupada) {
    Avance->setValue(0);
    Cancelar->setFocus();
    setCursor(Qt::BusyCursor);
  } else {
    unsetCursor();
  }
}

void FrmExportacion::MuestraAvance() {
  if (!corrida_) return;
  const long lineas = corrida_->Lineas();
  Avance->setValue(static_cast<int>(std::min<long>(lineas, std::numeric_limits<int>::max())));
  LabAvance->setText(QString::fromStdString(TextoAvance(lineas, corrida_->Transcurrido())));
}

void FrmExportacion::MuestraResumen(const QString& texto, const std::vector<std::string>& mas) {
  QString despues;
  for (const std::string& l : mas) despues += QLatin1Char('\n') + QString::fromStdString(l);
  LabResumen->setToolTip(texto + despues);
  // The path on a line of its own instead of after " — ", shortened in the
  // middle when too long: a path has no place where a line could break.
  const QString separador = QStringLiteral(" — ");
  const int donde = texto.lastIndexOf(separador);
  if (donde < 0) {
    LabResumen->setText(texto + despues);
  } else {
    const QFontMetrics medida(LabResumen->font());
    LabResumen->setText(ItemsEnteros(texto.left(donde)) + QLatin1Char('\n') +
                        medida.elidedText(texto.mid(donde + separador.size()), Qt::ElideMiddle, LabResumen->width()) +
                        despues);
  }
  AjustaFranja();
}

void FrmExportacion::MuestraExportado() {
  const auto desde = Fechas->FechaDe(0), hasta = Fechas->FechaDe(1);
  std::string texto;
  if (desde && hasta && !(*hasta < *desde)) {
    std::optional<std::int16_t> tipo;
    if (Combo1) tipo = static_cast<std::int16_t>(Combo1->currentIndex());
    texto = YaExportado(tipo, *desde, *hasta);
  }
  const QString completo = QString::fromStdString(texto);
  // The days and when stay whole; a long file name is shortened in its
  // middle, whole in the tip.
  const QString separador = QStringLiteral(" — ");
  const int donde = completo.lastIndexOf(separador);
  const QFontMetrics medida = LabExportado->fontMetrics();
  QString visible = completo;
  if (donde >= 0) {
    const QString antes = completo.left(donde + separador.size());
    visible = antes + medida.elidedText(completo.mid(antes.size()), Qt::ElideMiddle,
                                        std::max(0, LabExportado->width() - medida.horizontalAdvance(antes)));
  }
  LabExportado->setText(medida.elidedText(visible, Qt::ElideRight, LabExportado->width()));
  LabExportado->setToolTip(completo);
  LabExportado->setVisible(!completo.isEmpty());
}

void FrmExportacion::AbreRevision() {
  if (!revision_) return;
  FrmRevision ventana(*revision_, this);
  ventana.exec();
}

void FrmExportacion::AjustaFranja() {
  // As tall as the summary's lines, never less than the strip's own: every
  // line shown, the path's last. The window and its frame follow.
  // "Revisión…", when the run's review found something, goes under the
  // lines, at the right: the summary keeps the strip's whole width.
  const int alto = std::max(altoResumen_, LabResumen->heightForWidth(LabResumen->width()));
  const int boton = revision_ ? CmdRevision->height() + Tw(60) : 0;
  CmdRevision->move(CmdRevision->x(), LabResumen->y() + alto + Tw(60) - Tw(60) / 2);
  CmdRevision->setVisible(revision_ != nullptr);
  const int crece = alto + boton - LabResumen->height() - botonPuesto_;
  LabResumen->resize(LabResumen->width(), alto);
  botonPuesto_ = boton;
  if (crece == 0) return;
  setFixedHeight(height() + crece);
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->setFixedHeight(sub->height() + crece);
  // The room gained is painted as the window's own (under Wine nothing else
  // asks for it where no child was resized).
  update();
}

void FrmExportacion::CierraPropio() {
  // A run still going is cancelled and waited for: it uses CnnPar.
  reloj_->stop();
  corrida_.reset();
  Zonas->Cierra();
  if (CnnPar) CnnPar->Close();
  CnnPar.reset();
}

}  // namespace velorina
