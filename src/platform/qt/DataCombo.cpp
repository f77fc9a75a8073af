/*
 * SetRowSource reads both columns of every row into two lists, then refills the list with the
 * shown text and the bound code as each item's data. BoundText reads that data back.
 */
#include "DataCombo.h"

#include <QStringList>

#include "../Valor.h"
#include "../db/Conexion.h"

namespace velorina {

DataCombo::DataCombo(QWidget* padre) : QComboBox(padre) { setEditable(false); }

void DataCombo::SetRowSource(Recordset& rs) {
  QStringList mostrados;
  QStringList codigos;
  if (rs.RecordCount() > 0) {
    const std::string lista = ListField.toStdString();
    const std::string codigo = BoundColumn.toStdString();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
      mostrados.push_back(QString::fromStdString(TextoONulo(rs.Campo(lista))));
      codigos.push_back(QString::fromStdString(TextoONulo(rs.Campo(codigo))));
    }
  }
  // The clear comes after all the reads, so a recordset error thrown while reading leaves the
  // previous items in place.
  clear();
  for (qsizetype i = 0; i < mostrados.size(); ++i) addItem(mostrados[i], codigos[i]);
  setCurrentIndex(-1);
}

QString DataCombo::BoundText() const {
  if (currentIndex() < 0) return {};
  return currentData().toString();
}

}  // namespace velorina
