/*
 * Program entry: creates the application, sets the icon and the Spanish language, runs start-up,
 * and enters the event loop only when a frame came back; otherwise it exits with 1.
 */
#include <QApplication>

#include "AvisoError.h"
#include "CierreSenal.h"
#include "Main.h"
#include "../platform/qt/Idioma.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Every window's, the message boxes' too.
  QApplication::setWindowIcon(velorina::IconoVelorina());
  velorina::InstalaEspanol(app);
  velorina::MdMovi cfg;
  velorina::AvisoVentana interlocutor;
  auto ventana = velorina::Main(cfg, interlocutor, QCoreApplication::applicationDirPath());
  if (!ventana) return 1;
  velorina::CierraConSenal(*ventana);
  return app.exec();
}
