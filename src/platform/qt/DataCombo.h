// The data-bound drop-down list: filled from an open recordset, showing one
// column and handing back another (BoundText) for the picked row. Only
// listed rows can be picked; nothing is picked after a new row source.
#pragma once

#include <QComboBox>
#include <QString>

namespace velorina {

class Recordset;

class DataCombo : public QComboBox {
  Q_OBJECT
 public:
  explicit DataCombo(QWidget* padre);

  QString ListField;    // the column shown
  QString BoundColumn;  // the column handed back

  // Reads every row of `rs` from its first. Errors of the recordset
  // (a missing column, a failed read) are raised to the caller.
  void SetRowSource(Recordset& rs);
  // The handed-back column's value of the picked row; empty when none is picked.
  QString BoundText() const;
};

}  // namespace velorina
