#include "CierreSenal.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace velorina {

namespace {

int tubo[2] = {-1, -1};

void AlRecibir(int) {
  const char c = 1;
  // Nothing else is safe in a handler; a full pipe already has a close queued.
  [[maybe_unused]] ssize_t n = ::write(tubo[1], &c, 1);
}

}  // namespace

void CierraConSenal(QWidget& marco) {
  if (::pipe2(tubo, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* aviso = new QSocketNotifier(tubo[0], QSocketNotifier::Read, &marco);
  QObject::connect(aviso, &QSocketNotifier::activated, &marco, [ventana = QPointer<QWidget>(&marco)] {
    char c[16];
    while (::read(tubo[0], c, sizeof c) > 0) {
    }
    if (ventana) ventana->close();
  });
  struct sigaction sa {};
  sa.sa_handler = AlRecibir;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int senal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(senal, &sa, nullptr);
}

}  // namespace velorina
