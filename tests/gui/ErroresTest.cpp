// Error 91, "Variable de objeto o de bloque With no establecida", raised by
// the code that raises it: a zone list ticked before its recordsets exist
// (tests/export/ErroresTest.cpp has the other numbers).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <QWidget>

#include "InterlocutorGuion.h"
#include "dialogs/FiltroZonas.h"
#include "platform/Errores.h"

namespace velorina {
namespace {

TEST(Errores, VariableDeObjetoSinEstablecer) {
  QWidget forma;
  InterlocutorGuion io;
  io.porDefecto = Respuesta::Ignorar;
  // No connection and no recordsets yet (CreaRecordsets not called).
  FiltroZonas z(&forma, io, [] { return static_cast<Conexion*>(nullptr); },
                {QRect(0, 0, 900, 300), QRect(1000, 0, 2000, 300), QRect(0, 400, 900, 300), QRect(1000, 400, 2000, 300)});
  z.Prepara();
  forma.show();
  QTest::mouseClick(z.CheZon, Qt::LeftButton);
  ASSERT_FALSE(io.avisos.empty());
  for (const auto& a : io.avisos) {
    EXPECT_EQ(a.numero, 91);
    EXPECT_EQ(a.descripcion, "Variable de objeto o de bloque With no establecida");
  }
  EXPECT_EQ(std::string(DescripcionClasica(ErrVariableObjeto)), "Variable de objeto o de bloque With no establecida");
}

}  // namespace
}  // namespace velorina
