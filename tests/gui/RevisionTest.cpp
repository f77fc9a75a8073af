// The review's window: its rows, sorting by number, "Copiar", "Guardar como…"
// and "Cerrar", driven with the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "Escritorio.h"
#include "Fixtura.h"
#include "dialogs/FrmRevision.h"
#include "platform/qt/CajaMensaje.h"
#include "platform/qt/DialogoArchivo.h"

using namespace velorina;

namespace {

Moneda M(const char* t) { return *LeeMoneda(t); }

// Vouchers 9, 10 and 100 off in the file, the last one in the database too.
Revision Ejemplo() {
  // Vouchers 9, 10 and 100 each get two debit lines of 10.005 and one credit line. Voucher 9 has
  // read debits of 10.005 + 10.005 = 20.01 against a credit of 20.01, so it is even in the
  // database. The expected difference of -0,01 comes from the written amounts. Voucher 100's
  // credit of 30 leaves -10,00.
  Revision r;
  auto fila = [&](std::int32_t n, const char* d, const char* c) {
    // The day is n % 28 + 1, so voucher 10 falls on 11/03/2026, as the copied row expects, and
    // voucher 100 falls on the 17th.
    r.Fila({"RC", n, "01", Fecha{2026, 3, n % 28 + 1}, M(d), M(c), ImporteDeLinea(M(d), M(c))});
  };
  for (std::int32_t n : {9, 10, 100}) {
    fila(n, "10.005", "0");
    fila(n, "10.005", "0");
    fila(n, "0", n == 100 ? "30" : "20.01");
  }
  // Termina is called after the last row and before the revision reaches the window or its Csv.
  r.Termina();
  return r;
}

QStringList Columna(QTableWidget* t, int c) {
  QStringList r;
  // Reads the rows in the table's current visual order, so after a sort it shows the sorted order.
  // It expects an item in every cell of column c.
  for (int i = 0; i < t->rowCount(); ++i) r << t->item(i, c)->text();
  return r;
}

class Ventana : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both scripts are reset and switched on, so boxes and file dialogs take their answers from
    // the scripted lists and record each call. TearDown empties them again so the next test starts
    // clean.
    CajaMensaje::guion() = {};
    CajaMensaje::guion().activo = true;
    DialogoArchivo::guion() = {};
    DialogoArchivo::guion().activo = true;
  }
  void TearDown() override {
    CajaMensaje::guion() = {};
    DialogoArchivo::guion() = {};
  }
};

using RevisionVentana = Ventana;

TEST_F(RevisionVentana, FilasOrdenCopiarGuardarYCerrar) {
  FrmRevision v(Ejemplo());
  v.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
  EXPECT_EQ(v.windowTitle(), "Revisión de la exportación");
  EXPECT_EQ(v.LbResumen->text(), "Revisión: 3 comprobantes no cuadran en el archivo (2 cuadran en la base)");
  EXPECT_EQ(v.CmdCopiar->text(), "&Copiar");
  EXPECT_EQ(v.CmdGuardar->text(), "&Guardar como…");
  EXPECT_EQ(v.CmdCerrar->text(), "C&errar");
  ASSERT_EQ(v.Tabla->rowCount(), 3);
  EXPECT_EQ(v.Tabla->horizontalHeaderItem(5)->text(), "Débitos leídos");
  EXPECT_EQ(Columna(v.Tabla, 2), QStringList({"9", "10", "100"}));
  EXPECT_EQ(Columna(v.Tabla, 5), QStringList({"20,01", "20,01", "20,01"}));
  EXPECT_EQ(Columna(v.Tabla, 9), QStringList({"-0,01", "-0,01", "-10,00"}));
  prueba::Captura(&v, "revision-de-la-exportacion");

  // Numbers sort as numbers, both ways; the amounts too.
  QHeaderView* cabecera = v.Tabla->horizontalHeader();
  // Presses the middle of header section c, in viewport coordinates, as a user's click would.
  auto clic = [&](int c) {
    QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, {},
                      QPoint(cabecera->sectionViewportPosition(c) + cabecera->sectionSize(c) / 2, cabecera->height() / 2));
  };
  clic(2);
  const QStringList primera = Columna(v.Tabla, 2);
  clic(2);
  const QStringList segunda = Columna(v.Tabla, 2);
  // Either direction may come first. What must hold is that 9 comes before 10 and 100, which is
  // numeric rather than textual order, and that a second click reverses it.
  EXPECT_TRUE((primera == QStringList{"9", "10", "100"} && segunda == QStringList{"100", "10", "9"}) ||
              (primera == QStringList{"100", "10", "9"} && segunda == QStringList{"9", "10", "100"}))
      << primera.join(',').toStdString() << " " << segunda.join(',').toStdString();
  // Ascending order puts -10,00 before -0,01, which only a numeric comparison does.
  v.Tabla->sortByColumn(9, Qt::AscendingOrder);
  EXPECT_EQ(Columna(v.Tabla, 9), QStringList({"-10,00", "-0,01", "-0,01"}));
  // Restores the order by number so that row 1 is voucher 10 for the click below.
  v.Tabla->sortByColumn(2, Qt::AscendingOrder);

  // "Copiar": everything without a selection, then the selected row alone.
  const QString cabeceraCopia =
      "Hallazgo\tTipo\tNúmero\tCompañía\tFecha\tDébitos leídos\tCréditos leídos\tDébitos escritos\t"
      "Créditos escritos\tDiferencia\n";
  const QString fila10 = "No cuadra en el archivo (cuadra en la base)\tRC\t10\t01\t11/03/2026\t20,01\t20,01\t20,00\t"
                         "20,01\t-0,01\n";
  QTest::mouseClick(v.CmdCopiar, Qt::LeftButton);
  // The header plus three rows makes four line breaks.
  EXPECT_EQ(QApplication::clipboard()->text().count('\n'), 4);
  // A click on one cell of row 1 is enough; the copy expected below is that whole row with its
  // header.
  QTest::mouseClick(v.Tabla->viewport(), Qt::LeftButton, {}, v.Tabla->visualItemRect(v.Tabla->item(1, 3)).center());
  QTest::mouseClick(v.CmdCopiar, Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), cabeceraCopia + fila10);

  // "Guardar como…": the CSV where the dialog says; an existing file only after "Sí".
  prueba::DirTemporal dir("revisión-año");
  const QString ruta = QString::fromStdString(dir.ruta() + "/revisión año.csv");
  // One path for each of the three saves, with non-ASCII letters and a space in it.
  DialogoArchivo::guion().respuestas = {ruta, ruta, ruta};
  QTest::mouseClick(v.CmdGuardar, Qt::LeftButton);
  // A fresh revision built the same way gives the bytes the saved file must match.
  const std::string bytes = Ejemplo().Csv();
  EXPECT_EQ(prueba::Lee(ruta.toStdString()), bytes);
  ASSERT_EQ(DialogoArchivo::guion().registros.size(), 1u);
  EXPECT_EQ(DialogoArchivo::guion().registros[0].modo, DialogoArchivo::Modo::Guardar);
  EXPECT_EQ(DialogoArchivo::guion().registros[0].DialogTitle, "Guardar revisión");
  prueba::Escribe(ruta.toStdString(), "previo");
  // The first save over the existing file is refused ("No") and leaves "previo"; the second is
  // accepted ("Sí") and writes the CSV.
  CajaMensaje::guion().respuestas = {QMessageBox::No, QMessageBox::Yes};
  QTest::mouseClick(v.CmdGuardar, Qt::LeftButton);
  EXPECT_EQ(prueba::Lee(ruta.toStdString()), "previo");
  QTest::mouseClick(v.CmdGuardar, Qt::LeftButton);
  EXPECT_EQ(prueba::Lee(ruta.toStdString()), bytes);
  // Exactly two prompts are expected, one for each save over an existing file.
  ASSERT_EQ(CajaMensaje::guion().registros.size(), 2u);
  EXPECT_EQ(CajaMensaje::guion().registros[0].texto, "El archivo " + ruta + " ya existe. ¿Desea reemplazarlo?");

  QTest::mouseClick(v.CmdCerrar, Qt::LeftButton);
  EXPECT_FALSE(v.isVisible());
  // "Cerrar" both hides the window and accepts it.
  EXPECT_EQ(v.result(), QDialog::Accepted);
}

TEST_F(RevisionVentana, SinHallazgos) {
  Revision r;
  // A debit of 5 and a credit of 5 on the same voucher balance, so there is no finding: the table
  // is empty and both buttons are off.
  r.Fila({"RC", 1, "01", {}, M("5"), {}, ImporteDeLinea(M("5"), {})});
  r.Fila({"RC", 1, "01", {}, {}, M("5"), ImporteDeLinea({}, M("5"))});
  r.Termina();
  FrmRevision v(std::move(r));
  EXPECT_EQ(v.Tabla->rowCount(), 0);
  EXPECT_EQ(v.LbResumen->text(), "Revisión: todos los comprobantes cuadran en el archivo.");
  EXPECT_FALSE(v.CmdCopiar->isEnabled());
  EXPECT_FALSE(v.CmdGuardar->isEnabled());
}

}  // namespace
