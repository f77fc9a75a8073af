/*
 * Runs start-up under one Guardia: it sets the application path and locates movi.ini, reads the
 * connection when the file exists, then builds and shows the frame. An Abort at any step gives
 * nullptr.
 */
#include "Main.h"

#include <QDir>

#include "../settings/AjustesEnDisco.h"

namespace velorina {

std::unique_ptr<MDIFormMovi> Main(MdMovi& cfg, Interlocutor& interlocutor, const QString& directorio) {
  Guardia g(interlocutor);
  try {
    g.Paso([&] {
      cfg.RutaApp = RutaAplicacion(QDir::toNativeSeparators(directorio).toStdString());
      UbicaIni(cfg);
    });
    // Reset first, so a run without movi.ini starts with no loaded connection.
    cfg.CnnCargada = false;
    if (g.Prueba([&] { return ExisteIni(cfg); })) {
      // LeeConexion asks on its own failures and closes the file on Abort.
      if (!LeeConexion(cfg, interlocutor)) return nullptr;
    }
    std::unique_ptr<MDIFormMovi> ventana;
    g.Paso([&] { ventana = std::make_unique<MDIFormMovi>(cfg, interlocutor); });
    g.Paso([&] {
      if (ventana) ventana->show();
    });
    return ventana;
  } catch (const Abortado&) {
    return nullptr;
  }
}

}  // namespace velorina
