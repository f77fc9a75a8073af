#include "DialogoArchivo.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QStringList>
#include <QTreeView>

namespace velorina {

DialogoArchivo::Guion& DialogoArchivo::guion() {
  static Guion g;
  return g;
}

QString DialogoArchivo::FiltroQt(const QString& filtro) {
  const QStringList partes = filtro.split(QLatin1Char('|'));
  if (partes.size() < 2) return filtro;
  QStringList entradas;
  for (qsizetype i = 0; i + 1 < partes.size(); i += 2) {
    const QString& descripcion = partes[i];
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
    g.registros.push_back({modo, InitDir, Filter, DialogTitle});
    std::optional<QString> r;
    if (!g.respuestas.empty()) {
      r = g.respuestas.front();
      g.respuestas.pop_front();
    }
    if (r) FileName = *r;
    return r.has_value();
  }

  QFileDialog dialogo(padre, DialogTitle, InitDir, FiltroQt(Filter));
  // Qt's own dialog, in the windows' words: "archivo" throughout, where
  // Qt's Spanish says "fichero" in some places and "archivo" in others.
  dialogo.setOption(QFileDialog::DontUseNativeDialog);
  dialogo.setOption(QFileDialog::DontConfirmOverwrite);
  if (modo == Modo::Abrir) {
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setFileMode(QFileDialog::ExistingFile);
  } else {
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
  }
  dialogo.setLabelText(QFileDialog::FileName, QStringLiteral("Archivo:"));
  dialogo.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
  dialogo.setLabelText(QFileDialog::Accept, modo == Modo::Abrir ? QStringLiteral("&Abrir") : QStringLiteral("&Guardar"));
  dialogo.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
  // Wide enough for its four columns, each as wide as its heading at least.
  dialogo.resize(760, 420);
  if (auto* vista = dialogo.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* cabecera = vista->header();
    cabecera->setStretchLastSection(false);
    cabecera->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < cabecera->count(); ++c) cabecera->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  }
  if (!FileName.isEmpty()) dialogo.selectFile(FileName);
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return false;
  FileName = QDir::toNativeSeparators(dialogo.selectedFiles().constFirst());
  return true;
}

bool DialogoArchivo::ShowOpen(QWidget* padre) { return Muestra(padre, Modo::Abrir); }
bool DialogoArchivo::ShowSave(QWidget* padre) { return Muestra(padre, Modo::Guardar); }

}  // namespace velorina
