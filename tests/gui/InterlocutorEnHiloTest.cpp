// Questions from a worker thread: asked on the GUI thread while the worker
// waits, and answered Abort / No without a box once released.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <atomic>
#include <thread>

#include "Escritorio.h"
#include "platform/qt/InterlocutorEnHilo.h"
#include "InterlocutorGuion.h"

namespace velorina::prueba {
namespace {

// Scripted answers that note the thread each question came on.
class GuionEnVentana : public InterlocutorGuion {
 public:
  Respuesta AvisoError(int numero, const std::string& descripcion) override {
    enLaVentana = enLaVentana && QThread::currentThread() == qApp->thread();
    return InterlocutorGuion::AvisoError(numero, descripcion);
  }
  bool PreguntaSiNo(const std::string& titulo, const std::string& texto) override {
    enLaVentana = enLaVentana && QThread::currentThread() == qApp->thread();
    return InterlocutorGuion::PreguntaSiNo(titulo, texto);
  }
  bool enLaVentana = true;
};

TEST(InterlocutorEnHilo, PreguntaEnElHiloDeLaVentanaMientrasElTrabajoEspera) {
  GuionEnVentana gui;
  gui.respuestas = {Respuesta::Reintentar, Respuesta::Ignorar};
  gui.siNo = {true};
  InterlocutorEnHilo enHilo(gui);
  Respuesta r1{}, r2{};
  bool si = false;
  std::atomic<bool> listo{false};
  std::thread trabajo([&] {
    r1 = enHilo.AvisoError(76, "uno");
    si = enHilo.PreguntaSiNo("Archivo", "¿ Desea reemplazarlo ?");
    r2 = enHilo.AvisoError(70, "dos");
    listo = true;
  });
  ASSERT_TRUE(Espera([&] { return listo.load(); }));
  trabajo.join();
  EXPECT_EQ(r1, Respuesta::Reintentar);
  EXPECT_TRUE(si);
  EXPECT_EQ(r2, Respuesta::Ignorar);
  ASSERT_EQ(gui.avisos.size(), 2u);
  EXPECT_EQ(gui.avisos[1].numero, 70);
  EXPECT_EQ(gui.preguntas.size(), 1u);
  EXPECT_TRUE(gui.enLaVentana);
  // On the GUI thread itself it asks directly.
  gui.siNo = {true};
  EXPECT_TRUE(enHilo.PreguntaSiNo("t", "x"));
}

TEST(InterlocutorEnHilo, SueltoContestaAnularYNoSinPreguntar) {
  GuionEnVentana gui;
  gui.porDefecto = Respuesta::Reintentar;
  gui.siPorDefecto = true;
  InterlocutorEnHilo enHilo(gui);
  Respuesta r{};
  bool si = true;
  // The worker may be waiting already or not have asked yet: either way it
  // gets its answer without the GUI thread running.
  std::thread trabajo([&] {
    r = enHilo.AvisoError(76, "uno");
    si = enHilo.PreguntaSiNo("t", "x");
  });
  enHilo.Suelta();
  trabajo.join();
  QApplication::processEvents();
  EXPECT_EQ(r, Respuesta::Abortar);
  EXPECT_FALSE(si);
  EXPECT_TRUE(gui.avisos.empty());
  EXPECT_TRUE(gui.preguntas.empty());
}

}  // namespace
}  // namespace velorina::prueba
