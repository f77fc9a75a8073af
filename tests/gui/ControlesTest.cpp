// The control wrappers on their own: the date field and the file filter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "platform/qt/CampoFecha.h"
#include "platform/qt/DialogoArchivo.h"

namespace velorina {
namespace {

// Formato turns a hyphenated day-month-year into day/Spanish month abbreviation/year, e.g.
// 07-03-2026 gives 07/mar/2026.
TEST(CampoFecha, FormatoConMesesEnEspanol) {
  const char* meses[] = {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"};
  for (int m = 1; m <= 12; ++m)
    EXPECT_EQ(CampoFecha::Formato(QStringLiteral("07-%1-2026").arg(m, 2, 10, QLatin1Char('0'))),
              QStringLiteral("07/%1/2026").arg(meses[m - 1]));
  // Each of these gives an empty string: mask blanks, 31 April, 29 February of 2025, month 13, and
  // digits shifted off the mask.
  for (const char* no : {"__-__-____", "31-04-2026", "29-02-2025", "01-13-2026", "1-03-2026_"})
    EXPECT_EQ(CampoFecha::Formato(no), "") << no;
  // 2024 is a leap year, so 29 February is accepted.
  EXPECT_EQ(CampoFecha::Formato("29-02-2024"), "29/feb/2024");
}

TEST(CampoFecha, MascaraFormatoYSeleccionAlEntrarConElRaton) {
  QWidget ventana;
  auto* otro = new QLineEdit(&ventana);
  auto* fecha = new CampoFecha(1, &ventana);
  fecha->move(0, 40);
  ventana.show();
  QApplication::setActiveWindow(&ventana);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
  otro->setFocus();
  // An empty field reads as its mask's blanks.
  EXPECT_EQ(fecha->Text(), "__-__-____");
  fecha->SetText("05-03-2024");
  // While another widget has focus, the field shows the formatted date but Text keeps the
  // hyphenated form.
  EXPECT_EQ(fecha->displayText(), "05/mar/2024");
  EXPECT_EQ(fecha->Text(), "05-03-2024");
  int entradas = 0;
  // GotFocus carries the index given at construction, here 1.
  QObject::connect(fecha, &CampoFecha::GotFocus, [&](int i) {
    EXPECT_EQ(i, 1);
    fecha->SetSel(0, fecha->Text().size());
    ++entradas;
  });
  QTest::mouseClick(fecha, Qt::LeftButton, {}, QPoint(5, fecha->height() / 2));
  QApplication::processEvents();
  EXPECT_GE(entradas, 1);
  // Once focused, the field shows the editable hyphenated text again.
  EXPECT_EQ(fecha->displayText(), "05-03-2024");
  EXPECT_EQ(fecha->selectedText(), "05-03-2024");
  // Typing over the full selection replaces it and leaves the rest as mask blanks.
  QTest::keyClick(fecha, Qt::Key_9);
  EXPECT_EQ(fecha->Text(), "9_-__-____");
}

TEST(DialogoArchivo, FiltroComoLoLeeQt) {
  EXPECT_EQ(DialogoArchivo::FiltroQt("Archivos de texto (*.txt)|*.txt"), "Archivos de texto (*.txt)");
  EXPECT_EQ(DialogoArchivo::FiltroQt("Bases de Datos de Microsoft Access (*.mdb)|*.mdb"),
            "Bases de Datos de Microsoft Access (*.mdb)");
  // A caption without patterns gets them appended in parentheses, with semicolons turned into
  // spaces.
  EXPECT_EQ(DialogoArchivo::FiltroQt("Texto|*.txt;*.prn"), "Texto (*.txt *.prn)");
  // Several caption|pattern pairs are joined with ";;".
  EXPECT_EQ(DialogoArchivo::FiltroQt("Todos los archivos (*)|*|Archivos de texto (*.txt)|*.txt"),
            "Todos los archivos (*);;Archivos de texto (*.txt)");
}

}  // namespace
}  // namespace velorina
