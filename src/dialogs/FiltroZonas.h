// The zone and sub-zone filter of an export window: "Zona:" with its list
// of zones and "SubZona:" with its list of sub-zones, loaded from the
// window's connection to the parameters database on every tick.
#pragma once

#include <QObject>
#include <QRect>
#include <functional>
#include <memory>

#include "../export/Exportadores.h"
#include "../platform/Aviso.h"

class QCheckBox;
class QWidget;

namespace velorina {

class Conexion;
class DataCombo;
class Recordset;

class FiltroZonas : public QObject {
  Q_OBJECT
 public:
  struct Lugares {
    QRect CheZon, DcZon, CheSub, DcSub;  // twips
  };
  // Creates the four controls (in tab order) on `forma`. `CnnPar` gives the
  // window's connection at the moment of use.
  FiltroZonas(QWidget* forma, Interlocutor& interlocutor, std::function<Conexion*()> CnnPar, const Lugares& lugares);
  ~FiltroZonas() override;

  static const char* const ConsultaZonas;
  static const char* const ConsultaSubzonas;

  QCheckBox* CheZon;
  DataCombo* DcZon;
  QCheckBox* CheSub;
  DataCombo* DcSub;
  std::unique_ptr<Recordset> RsZon;
  std::unique_ptr<Recordset> RsSub;

  // Activation: the lists' columns.
  void Prepara();
  // Activation, once the connection is open: two new recordsets, not opened.
  void CreaRecordsets();
  // The state the exports read.
  FiltroZona Estado() const;
  // Closes and releases both recordsets.
  void Cierra() noexcept;
  // The window's connection was opened again on other data: new recordsets,
  // and each ticked list loaded anew from it (nothing picked). False when
  // the user answered Abort.
  bool Recarga();

 private:
  void CheZon_Click();
  void CheSub_Click();
  // A list's rows from the connection, as a tick loads them.
  void CargaZonas(Guardia& g);
  void CargaSubzonas(Guardia& g);

  Interlocutor& interlocutor_;
  std::function<Conexion*()> CnnPar_;
};

}  // namespace velorina
