#include "DialogoArchivo.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace velorina {

DialogoArchivo::Guion& DialogoArchivo::guion() {
  static Guion g;
  return g;
}

QString DialogoArchivo::FiltroQt(const QString& filtro) {
  const QStringList partes = filtro.split(QLatin1Char('|'));
  if (partes.size() < 2) return filtro;
  const QString& descripcion = partes[0];
  const QString patrones = QString(partes[1]).replace(QLatin1Char(';'), QLatin1Char(' '));
  // Qt reads the patterns from the last brackets of the entry.
  if (descripcion.endsWith(QLatin1Char('(') + patrones + QLatin1Char(')'))) return descripcion;
  return descripcion + QStringLiteral(" (") + patrones + QLatin1Char(')');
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
  dialogo.setOption(QFileDialog::DontConfirmOverwrite);
  if (modo == Modo::Abrir) {
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setFileMode(QFileDialog::ExistingFile);
  } else {
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
  }
  if (!FileName.isEmpty()) dialogo.selectFile(FileName);
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return false;
  FileName = QDir::toNativeSeparators(dialogo.selectedFiles().constFirst());
  return true;
}

bool DialogoArchivo::ShowOpen(QWidget* padre) { return Muestra(padre, Modo::Abrir); }
bool DialogoArchivo::ShowSave(QWidget* padre) { return Muestra(padre, Modo::Guardar); }

}  // namespace velorina
