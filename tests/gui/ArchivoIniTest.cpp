// The options window of an installed program: it says which settings file
// it writes, and writes the user's own when the program's folder is root's.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>

#include <sys/stat.h>

#include "Escritorio.h"
#include "app/Main.h"
#include "dialogs/FrmMovOpc.h"

namespace velorina::prueba {
namespace {

class ArchivoIni : public Escritorio {
 protected:
  void SetUp() override {
    Escritorio::SetUp();
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) antes_ = v;
    ::setenv("XDG_CONFIG_HOME", (dir.ruta() + "/config").c_str(), 1);
  }
  void TearDown() override {
    if (antes_.empty()) ::unsetenv("XDG_CONFIG_HOME");
    else ::setenv("XDG_CONFIG_HOME", antes_.c_str(), 1);
    Escritorio::TearDown();
  }
  std::string antes_;
};

TEST_F(ArchivoIni, VentanaMuestraYGuardaElDelUsuario) {
  // The program in a folder that cannot be written (here: one that is not
  // there), without a movi.ini beside it.
  marco = Main(cfg, aviso, QString::fromStdString(dir.ruta() + "/bin-de-root"));
  ASSERT_NE(marco, nullptr);
  const std::string ini = dir.ruta() + "/config/velorina/movi.ini";
  EXPECT_EQ(RutaIni(cfg), ini);
  EXPECT_FALSE(cfg.CnnCargada);
  QApplication::setActiveWindow(marco.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(marco.get()));
  Elige(MDIFormMovi::OpcConexion);
  FrmMovOpc* f = Ventana<FrmMovOpc>(MDIFormMovi::OpcConexion);
  ASSERT_NE(f, nullptr);

  EXPECT_EQ(f->LbIni->toolTip().toStdString(), ini);
  EXPECT_TRUE(f->LbIni->text().startsWith(QStringLiteral("Archivo: "))) << f->LbIni->text().toStdString();
  EXPECT_TRUE(f->rect().contains(f->LbIni->geometry())) << "la línea cabe en la ventana";
  EXPECT_GT(f->LbIni->geometry().top(), f->Command1->geometry().bottom());

  f->TxtPwd->setText(QStringLiteral("clave"));
  QTest::mouseClick(f->Command1, Qt::LeftButton);
  EXPECT_TRUE(Cajas().empty());
  EXPECT_EQ(Lee(ini), "{TYPE}=SQL\r\n{SERVER}=(local)\r\n{DBNAME}=dbcon\r\n{USERNAME}=tarnix\r\n{PASSWORD}=clave\r\n");
  struct stat st;
  ASSERT_EQ(::stat((dir.ruta() + "/config/velorina").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat(ini.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// The next start reads the user's file, saved by an editor as UTF-8.
TEST_F(ArchivoIni, ArranqueLeeElDelUsuarioEnUtf8) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.ruta() + "/config/velorina")));
  Escribe(dir.ruta() + "/config/velorina/movi.ini", "{TYPE}=JET\n{SERVER}=/datos/A\xC3\xB1o/\n");
  marco = Main(cfg, aviso, QString::fromStdString(dir.ruta() + "/bin-de-root"));
  ASSERT_NE(marco, nullptr);
  EXPECT_TRUE(Cajas().empty());
  EXPECT_TRUE(cfg.CnnCargada);
  EXPECT_EQ(cfg.CnnTipo, "JET");
  EXPECT_EQ(cfg.CnnServidor, "/datos/Año/");
}

}  // namespace
}  // namespace velorina::prueba
