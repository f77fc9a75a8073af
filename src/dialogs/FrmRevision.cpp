/*
 * Shows a Revision as a read-only table that can be sorted, copied and saved. The constructor
 * builds one row for each Revision::Detalle entry and stores the entry's index in the row's first
 * cell. After the user sorts, TextoCopiado uses that index to find the original FilaDetalle and
 * copies the CSV forms of its fields, not the displayed ones. Numeric columns carry a sort key in
 * kOrden that Celda compares as a 64-bit integer. Guardar asks before it replaces an existing file
 * and writes in place only with the user's consent.
 */
#include "FrmRevision.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "../platform/Errores.h"
#include "../platform/Sistema.h"
#include "../platform/qt/CajaMensaje.h"

namespace velorina {

namespace {

constexpr int kOrden = Qt::UserRole;        // what the column sorts by
constexpr int kFila = Qt::UserRole + 1;     // the row of Detalle(i) (first column)

const char* const kColumnas[] = {"Hallazgo",  "Tipo",           "Número",          "Compañía",
                                 "Fecha",     "Débitos leídos", "Créditos leídos", "Débitos escritos",
                                 "Créditos escritos", "Diferencia"};
// Ten columns; each row fills every one of them, in this order.
constexpr int kNumColumnas = static_cast<int>(std::size(kColumnas));

// A cell that sorts by its kOrden value when it has one: numbers as
// numbers, dates as days, text as text.
class Celda : public QTableWidgetItem {
 public:
  using QTableWidgetItem::QTableWidgetItem;
  // Both cells need a kOrden value for a numeric comparison. The text columns have none, so Qt's
  // text comparison applies to them.
  bool operator<(const QTableWidgetItem& otra) const override {
    const QVariant a = data(kOrden), b = otra.data(kOrden);
    // Dates compare as year-month-day integers and amounts as ten-thousandths, so 2,50 sorts
    // before 10,00.
    if (a.isValid() && b.isValid()) return a.toLongLong() < b.toLongLong();
    return QTableWidgetItem::operator<(otra);
  }
};

// "1.234.567,50": thousands with ".", two decimals or the four currency holds.
QString ImporteVisible(Moneda m) {
  const std::string csv = ImporteCsv(m);  // "-1234567,50"
  const std::size_t coma = csv.find(',');
  // A leading minus is copied as it is and kept out of the digit grouping.
  const std::size_t inicio = csv[0] == '-' ? 1 : 0;
  std::string r = csv.substr(0, inicio);
  const std::string entero = csv.substr(inicio, coma - inicio);
  for (std::size_t i = 0; i < entero.size(); ++i) {
    // A dot goes before each digit (except the first) whose count of digits from it to the end is
    // a multiple of 3. For "1234567" (size 7), that is before indices 1 and 4, giving "1.234.567".
    if (i > 0 && (entero.size() - i) % 3 == 0) r += '.';
    r += entero[i];
  }
  // The comma and the decimals are appended unchanged, so "1.234.567" becomes "1.234.567,50".
  return QString::fromStdString(r + csv.substr(coma));
}

QTableWidgetItem* Texto(const std::string& t) {
  auto* c = new Celda(QString::fromStdString(t));
  // Cells are read-only; the table also turns off its edit triggers.
  c->setFlags(c->flags() & ~Qt::ItemIsEditable);
  return c;
}

// orden is the sort key, and texto is what is shown, right-aligned.
QTableWidgetItem* Numero(qlonglong orden, const QString& texto) {
  auto* c = new Celda(texto);
  c->setFlags(c->flags() & ~Qt::ItemIsEditable);
  c->setData(kOrden, orden);
  c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return c;
}

QTableWidgetItem* CeldaImporte(Moneda m) {
  // Sorted by the exact amount in ten-thousandths, not by the formatted text.
  return Numero(static_cast<qlonglong>(m.diezmilesimas), ImporteVisible(m));
}

// The fields of a row as the clipboard takes them: the CSV's forms.
QStringList Campos(const FilaDetalle& f) {
  QStringList c;
  for (const std::string& t :
       {TextoHallazgo(f), f.tipo, std::to_string(f.numero), f.compania, FechaDDMMAAAA(f.fecha),
        ImporteCsv(f.debitosLeidos), ImporteCsv(f.creditosLeidos), ImporteCsv(f.debitosEscritos),
        ImporteCsv(f.creditosEscritos), ImporteCsv(f.diferencia)})
    c << QString::fromStdString(t).replace(QLatin1Char('\t'), QLatin1Char(' '));
  return c;
}

}  // namespace

FrmRevision::FrmRevision(Revision revision, QWidget* padre) : QDialog(padre), revision_(std::move(revision)) {
  setWindowTitle(QStringLiteral("Revisión de la exportación"));
  const std::string resumen = revision_.LineaResumen();
  // An empty summary line means the review found nothing.
  LbResumen = new QLabel(resumen.empty() ? QStringLiteral("Revisión: todos los comprobantes cuadran en el archivo.")
                                         : QString::fromStdString(resumen),
                         this);
  LbResumen->setWordWrap(true);

  // filas may be zero. The table then shows only its headers, and Copiar and Guardar are disabled.
  const std::size_t filas = revision_.Filas();
  Tabla = new QTableWidget(static_cast<int>(filas), kNumColumnas, this);
  QStringList titulos;
  for (const char* t : kColumnas) titulos << QString::fromUtf8(t);
  Tabla->setHorizontalHeaderLabels(titulos);
  Tabla->verticalHeader()->hide();
  Tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
  Tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int i = 0; i < static_cast<int>(filas); ++i) {
    const FilaDetalle f = revision_.Detalle(static_cast<std::size_t>(i));
    QTableWidgetItem* primera = Texto(TextoHallazgo(f));
    // The detail index travels with the row through sorting; TextoCopiado reads it back.
    primera->setData(kFila, i);
    Tabla->setItem(i, 0, primera);
    Tabla->setItem(i, 1, Texto(f.tipo));
    Tabla->setItem(i, 2, Numero(f.numero, QString::number(f.numero)));
    Tabla->setItem(i, 3, Texto(f.compania));
    // Sort key anio * 10000 + mes * 100 + dia, so the year decides first, then the month, then the
    // day.
    Tabla->setItem(i, 4, Numero(f.fecha.anio * 10000LL + f.fecha.mes * 100 + f.fecha.dia,
                                QString::fromStdString(FechaDDMMAAAA(f.fecha))));
    Tabla->setItem(i, 5, CeldaImporte(f.debitosLeidos));
    Tabla->setItem(i, 6, CeldaImporte(f.creditosLeidos));
    Tabla->setItem(i, 7, CeldaImporte(f.debitosEscritos));
    Tabla->setItem(i, 8, CeldaImporte(f.creditosEscritos));
    Tabla->setItem(i, 9, CeldaImporte(f.diferencia));
  }
  // The review's own order until a header is clicked.
  Tabla->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  // Sorting is turned on only after every row is in, so setItem never moves a row while the table
  // is being filled.
  Tabla->setSortingEnabled(true);
  Tabla->resizeColumnsToContents();

  CmdCopiar = new QPushButton(QStringLiteral("&Copiar"), this);
  CmdGuardar = new QPushButton(QStringLiteral("&Guardar como…"), this);
  CmdCerrar = new QPushButton(QStringLiteral("C&errar"), this);
  CmdCopiar->setEnabled(filas > 0);
  CmdGuardar->setEnabled(filas > 0);
  // Enter closes the dialog.
  CmdCerrar->setDefault(true);
  connect(CmdCopiar, &QPushButton::clicked, this, &FrmRevision::Copiar);
  connect(CmdGuardar, &QPushButton::clicked, this, &FrmRevision::Guardar);
  connect(CmdCerrar, &QPushButton::clicked, this, &QDialog::accept);

  auto* botones = new QHBoxLayout;
  botones->addWidget(CmdCopiar);
  botones->addWidget(CmdGuardar);
  botones->addStretch();
  botones->addWidget(CmdCerrar);
  auto* todo = new QVBoxLayout(this);
  todo->addWidget(LbResumen);
  todo->addWidget(Tabla);
  todo->addLayout(botones);
  // Wide enough for every column, up to a common screen's width.
  int ancho = 0;
  // The sum of the column widths plus 60 pixels for frame and margins, capped at 1240; the height
  // starts at 420.
  for (int c = 0; c < kNumColumnas; ++c) ancho += Tabla->columnWidth(c);
  resize(std::min(ancho + 60, 1240), 420);

  Cmd1.DialogTitle = QStringLiteral("Guardar revisión");
  Cmd1.Filter = QStringLiteral("Archivos CSV (*.csv)|*.csv|Todos los archivos (*.*)|*");
  Cmd1.FileName = QStringLiteral("revision.csv");
}

QString FrmRevision::TextoCopiado() const {
  std::set<int> elegidas;
  // The selection works by whole rows. With nothing selected, every row is copied.
  for (const QModelIndex& i : Tabla->selectionModel()->selectedRows()) elegidas.insert(i.row());
  QStringList titulos;
  for (const char* t : kColumnas) titulos << QString::fromUtf8(t);
  QString texto = titulos.join(QLatin1Char('\t')) + QLatin1Char('\n');
  // In the table's order, as the user sorted it.
  for (int v = 0; v < Tabla->rowCount(); ++v) {
    if (!elegidas.empty() && !elegidas.count(v)) continue;
    const int fila = Tabla->item(v, 0)->data(kFila).toInt();
    texto += Campos(revision_.Detalle(static_cast<std::size_t>(fila))).join(QLatin1Char('\t')) + QLatin1Char('\n');
  }
  return texto;
}

void FrmRevision::Copiar() { QApplication::clipboard()->setText(TextoCopiado()); }

void FrmRevision::Guardar() {
  // A cancelled save dialog does nothing.
  if (!Cmd1.ShowSave(this)) return;
  const std::string ruta = Cmd1.FileName.toStdString();
  sistema::Info info;
  // A Consulta result of 0 is taken to mean the file exists, and the user must agree to replace
  // it.
  if (sistema::Consulta(ruta, info) == 0 &&
      !CajaMensaje::PreguntaSiNo(QStringLiteral("Guardar revisión"),
                                 QStringLiteral("El archivo %1 ya existe. ¿Desea reemplazarlo?").arg(Cmd1.FileName)))
    return;
  try {
    // Written in place, without a copy of the old file, only when agreed to.
    if (!revision_.GuardaCsv(ruta) &&
        CajaMensaje::PreguntaSiNo(QStringLiteral("Guardar revisión"),
                                  QStringLiteral("El archivo %1 solo puede escribirse en su lugar: si no termina, "
                                                 "quedará incompleto. ¿Desea reemplazarlo sin copia de seguridad?")
                                      .arg(Cmd1.FileName)))
      revision_.GuardaCsv(ruta, true);
  } catch (const ErrorEjecucion& e) {
    // A failure in either write is reported here and not passed on; the dialog stays open.
    CajaMensaje::Advertencia(
        QStringLiteral("No se pudo guardar la revisión: %1").arg(QString::fromStdString(e.descripcion())),
        QStringLiteral("Guardar revisión"));
  }
}

}  // namespace velorina
