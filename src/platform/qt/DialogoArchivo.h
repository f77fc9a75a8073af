// The common file dialog of a window (Cmd1): initial folder, filter entries
// "description|pattern" (several joined by "|", the first one shown first), title, and the file name read back after it
// returns. A cancel is no error and leaves FileName as it was; the show says
// whether a file was chosen, so that a cancel changes nothing. No other
// option is set: no default extension, no overwrite question.
//
// Test hook: with the script on, no dialog is shown. Each show is recorded
// and takes the next scripted answer: a file name, or none for a cancel
// (also when the script is used up).
#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <vector>

class QWidget;

namespace velorina {

class DialogoArchivo {
 public:
  QString InitDir;
  QString Filter;
  QString DialogTitle;
  QString FileName;

  // True when a file was chosen, false for a cancel.
  bool ShowOpen(QWidget* padre);
  bool ShowSave(QWidget* padre);

  enum class Modo { Abrir, Guardar };
  struct Registro {
    Modo modo;
    QString InitDir;
    QString Filter;
    QString DialogTitle;
    QString FileName;  // the name it opened with
  };
  struct Guion {
    bool activo = false;
    std::deque<std::optional<QString>> respuestas;
    std::vector<Registro> registros;
  };
  static Guion& guion();

  // "desc|pattern[|desc|pattern...]" as Qt's name filters, joined by ";;".
  static QString FiltroQt(const QString& filtro);

 private:
  bool Muestra(QWidget* padre, Modo modo);
};

}  // namespace velorina
