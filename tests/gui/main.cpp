// The tests share one application object on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

namespace {
// The offscreen platform says, for every window, what it cannot do.
QtMessageHandler anterior = nullptr;
void Filtra(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
  if (texto.startsWith(QLatin1String("This plugin does not support"))) return;
  anterior(tipo, contexto, texto);
}
}  // namespace

int main(int argc, char** argv) {
  anterior = qInstallMessageHandler(Filtra);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
