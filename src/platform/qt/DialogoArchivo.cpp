/*
 * Muestra either answers from the test script or builds Qt's own file dialog. In the dialog,
 * FileName goes in as the preselected file and comes back as the chosen path. FiltroQt turns a
 * "description|patterns|..." filter into Qt's ";;" form. EnEspanol relabels the dialog's widgets
 * and actions, which it finds by object name, and installs ListaEnEspanol between the file model
 * and its views.
 */
#include "DialogoArchivo.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QListView>
#include <QHeaderView>
#include <QStringList>
#include <QTreeView>

namespace velorina {

namespace {

// The file list in the windows' words whether or not Qt's translations are
// there: its column headings and the kind of each entry.
class ListaEnEspanol : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  // Only the four horizontal headings are replaced, by column index; any other heading keeps Qt's
  // text.
  QVariant headerData(int seccion, Qt::Orientation orientacion, int papel) const override {
    static const char* const kColumnas[] = {"Nombre", "Tamaño", "Tipo", "Fecha de modificación"};
    if (orientacion == Qt::Horizontal && papel == Qt::DisplayRole && seccion >= 0 && seccion < 4)
      return QString::fromUtf8(kColumnas[seccion]);
    return QIdentityProxyModel::headerData(seccion, orientacion, papel);
  }

  QVariant data(const QModelIndex& indice, int papel) const override {
    auto* archivos = qobject_cast<QFileSystemModel*>(sourceModel());
    // Only the display text of a file-system source changes; every other role passes through.
    if (!archivos || papel != Qt::DisplayRole) return QIdentityProxyModel::data(indice, papel);
    // The entry that shows the file model's name for the computer is shown as "Equipo".
    if (indice.column() == 0 && QIdentityProxyModel::data(indice, papel) == archivos->myComputer())
      return QStringLiteral("Equipo");
    if (indice.column() < 2) return QIdentityProxyModel::data(indice, papel);
    const QFileInfo info = archivos->fileInfo(mapToSource(indice));
    // The date in Spanish figures whatever the system's locale.
    if (indice.column() == 3) return info.lastModified().toString(QStringLiteral("dd/MM/yyyy H:mm"));
    if (indice.column() != 2) return QIdentityProxyModel::data(indice, papel);
    // Roots are checked before folders because a drive is also a directory.
    if (info.isRoot()) return QStringLiteral("Unidad");
    if (info.isDir()) return QStringLiteral("Carpeta de archivos");
    const QString extension = info.suffix();
    // "notas.txt" is shown as "Archivo TXT"; a name without an extension is shown as "Archivo".
    return extension.isEmpty() ? QStringLiteral("Archivo") : QStringLiteral("Archivo ") + extension.toUpper();
  }
};

// What Qt's dialog says by itself, said here: in Spanish even where Qt's
// translations are missing (a Windows folder without them).
void EnEspanol(QFileDialog& dialogo, DialogoArchivo::Modo modo) {
  const bool abrir = modo == DialogoArchivo::Modo::Abrir;
  dialogo.setLabelText(QFileDialog::LookIn, abrir ? QStringLiteral("Buscar en:") : QStringLiteral("Guardar en:"));
  dialogo.setLabelText(QFileDialog::FileName, QStringLiteral("Archivo:"));
  dialogo.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
  dialogo.setLabelText(QFileDialog::Accept, abrir ? QStringLiteral("&Abrir") : QStringLiteral("&Guardar"));
  dialogo.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
  struct Texto {
    const char* nombre;
    const char* texto;
  };
  static const Texto kBotones[] = {{"backButton", "Atrás"},           {"forwardButton", "Adelante"},
                                   {"toParentButton", "Subir un nivel"}, {"newFolderButton", "Crear nueva carpeta"},
                                   {"listModeButton", "Lista"},         {"detailModeButton", "Detalles"}};
  // A button the dialog lacks is skipped without error.
  for (const Texto& t : kBotones)
    if (auto* boton = dialogo.findChild<QAbstractButton*>(QLatin1String(t.nombre))) {
      boton->setToolTip(QString::fromUtf8(t.texto));
      boton->setAccessibleName(QString::fromUtf8(t.texto));
    }
  static const Texto kAcciones[] = {{"qt_rename_action", "Cambiar &nombre"},
                                    {"qt_delete_action", "&Eliminar"},
                                    {"qt_show_hidden_action", "Mostrar archivos &ocultos"},
                                    {"qt_new_folder_action", "&Nueva carpeta"},
                                    // The heading's menu: its actions carry no name.
                                    {"Show Size", "Mostrar tamaño"},
                                    {"Show Type", "Mostrar tipo"},
                                    {"Show Date Modified", "Mostrar fecha de modificación"}};
  // Each action is matched by its object name or, for the heading's menu, by its English text, so
  // the second match depends on Qt's untranslated captions.
  for (QAction* accion : dialogo.findChildren<QAction*>())
    for (const Texto& t : kAcciones)
      if (accion->objectName() == QLatin1String(t.nombre) || accion->text() == QLatin1String(t.nombre))
        accion->setText(QString::fromUtf8(t.texto));
  for (const Texto& t : {Texto{"listView", "Archivos"}, Texto{"treeView", "Archivos"}, Texto{"sidebar", "Lugares"}})
    if (auto* w = dialogo.findChild<QWidget*>(QLatin1String(t.nombre))) w->setAccessibleName(QString::fromUtf8(t.texto));
  // The dialog is the proxy's parent and deletes it.
  dialogo.setProxyModel(new ListaEnEspanol(&dialogo));
  // The places at the side name the computer as the file list does.
  auto* lugares = dialogo.findChild<QListView*>(QStringLiteral("sidebar"));
  auto* archivos = dialogo.findChild<QFileSystemModel*>();
  // If the side list, its model or the file model is not found, the places keep Qt's names.
  if (!lugares || !lugares->model() || !archivos) return;
  QAbstractItemModel* modelo = lugares->model();
  for (int fila = 0; fila < modelo->rowCount(); ++fila) {
    const QModelIndex indice = modelo->index(fila, 0);
    if (indice.data() == archivos->myComputer()) modelo->setData(indice, QStringLiteral("Equipo"), Qt::DisplayRole);
  }
}

}  // namespace

// A function-local static: one script for the whole program, built on first use.
DialogoArchivo::Guion& DialogoArchivo::guion() {
  static Guion g;
  return g;
}

QString DialogoArchivo::FiltroQt(const QString& filtro) {
  const QStringList partes = filtro.split(QLatin1Char('|'));
  // A filter with no "|" is taken as already in Qt's form.
  if (partes.size() < 2) return filtro;
  QStringList entradas;
  // Parts are taken in pairs, so a last description with no patterns after it is dropped.
  for (qsizetype i = 0; i + 1 < partes.size(); i += 2) {
    const QString& descripcion = partes[i];
    // "*.mdb;*.accdb" becomes "*.mdb *.accdb", the separator Qt expects inside the brackets.
    const QString patrones = QString(partes[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt reads the patterns from the last brackets of the entry.
    if (descripcion.endsWith(QLatin1Char('(') + patrones + QLatin1Char(')')))
      entradas << descripcion;
    else
      entradas << descripcion + QStringLiteral(" (") + patrones + QLatin1Char(')');
  }
  return entradas.join(QStringLiteral(";;"));
}

bool DialogoArchivo::Muestra(QWidget* padre, Modo modo) {
  Guion& g = guion();
  if (g.activo) {
    // The dialog's settings are recorded before it is answered, so a test sees what would have
    // been shown.
    g.registros.push_back({modo, InitDir, Filter, DialogTitle, FileName});
    std::optional<QString> r;
    if (!g.respuestas.empty()) {
      r = g.respuestas.front();
      g.respuestas.pop_front();
    }
    // An empty queue acts as Cancel: FileName stays and the result is false.
    if (r) FileName = *r;
    return r.has_value();
  }

  QFileDialog dialogo(padre, DialogTitle, InitDir, FiltroQt(Filter));
  // Qt's own dialog, in the windows' words: "archivo" throughout, where
  // Qt's Spanish says "fichero" in some places and "archivo" in others.
  dialogo.setOption(QFileDialog::DontUseNativeDialog);
  // With this option, Qt does not ask before an existing file is chosen to save over.
  dialogo.setOption(QFileDialog::DontConfirmOverwrite);
  if (modo == Modo::Abrir) {
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    // Only a file that exists can be accepted when opening.
    dialogo.setFileMode(QFileDialog::ExistingFile);
  } else {
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
  }
  // Labels Qt's own widgets, which exist because the native dialog is turned off.
  EnEspanol(dialogo, modo);
  // Wide enough for its four columns, each as wide as its heading at least.
  dialogo.resize(760, 420);
  if (auto* vista = dialogo.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* cabecera = vista->header();
    // Without this, the last column would take the spare width instead of the name column.
    cabecera->setStretchLastSection(false);
    cabecera->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < cabecera->count(); ++c) cabecera->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  }
  if (!FileName.isEmpty()) dialogo.selectFile(FileName);
  // A cancel, or an accept with nothing selected, leaves FileName unchanged.
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return false;
  // Qt returns "/" separators; on Windows, "C:/datos/a.mdb" comes back as "C:\datos\a.mdb".
  FileName = QDir::toNativeSeparators(dialogo.selectedFiles().constFirst());
  return true;
}

// Both entry points differ only in the mode passed to Muestra.
bool DialogoArchivo::ShowOpen(QWidget* padre) { return Muestra(padre, Modo::Abrir); }
bool DialogoArchivo::ShowSave(QWidget* padre) { return Muestra(padre, Modo::Guardar); }

}  // namespace velorina
