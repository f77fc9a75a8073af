// The desktop program closes on SIGTERM, SIGINT and SIGHUP as on a click on
// its close box, and ends with status 0 (src/app/CierreSenal.cpp). The built
// program runs on its own, under the offscreen platform, with a settings
// file beside it naming a data directory.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "Fixtura.h"

namespace velorina::prueba {
namespace {

// True once the process catches `senal`: the program sets its handler
// after the frame is shown (SigCgt in /proc/PID/status, a hexadecimal mask).
bool Atrapa(pid_t pid, int senal) {
  const std::string estado = Lee("/proc/" + std::to_string(pid) + "/status");
  const auto p = estado.find("SigCgt:");
  if (p == std::string::npos) return false;
  const unsigned long long mascara = std::strtoull(estado.c_str() + p + 7, nullptr, 16);
  return (mascara >> (senal - 1)) & 1u;
}

class CierreSenal : public ::testing::TestWithParam<int> {};

TEST_P(CierreSenal, CierraElMarcoYTerminaConCero) {
  const int senal = GetParam();
  DirTemporal dir{"cierre Año ñ"};
  const std::string datos = dir.ruta() + "/datos";
  CreaDatosSqlite(Fixtura{}, datos);
  // A copy of the program, for its settings file beside it.
  const std::string programa = dir.ruta() + "/velorina";
  Escribe(programa, Lee(VELORINA_PROGRAMA));
  ASSERT_EQ(::chmod(programa.c_str(), 0755), 0);
  Escribe(dir.ruta() + "/movi.ini",
          "{TYPE}=JET\r\n{SERVER}=" + datos + "/\r\n{DBNAME}=dbcon26.mdb\r\n{USERNAME}=\r\n{PASSWORD}=\r\n");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_CONFIG_HOME", (dir.ruta() + "/config").c_str(), 1);
    // The test program's own handlers and mask are not the program's: until
    // the program sets its own, the signal is not caught.
    for (int s : {SIGTERM, SIGINT, SIGHUP}) ::signal(s, SIG_DFL);
    sigset_t vacio;
    sigemptyset(&vacio);
    ::sigprocmask(SIG_SETMASK, &vacio, nullptr);
    ::execl(programa.c_str(), programa.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  using namespace std::chrono;
  const auto limite = steady_clock::now() + seconds(60);
  int estado = 0;
  bool listo = false;
  while (!(listo = Atrapa(pid, senal)) && steady_clock::now() < limite && ::waitpid(pid, &estado, WNOHANG) == 0)
    std::this_thread::sleep_for(milliseconds(20));
  if (!listo) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &estado, 0);
    FAIL() << "el programa no llegó a atrapar la señal " << senal;
  }
  ASSERT_EQ(::kill(pid, senal), 0);
  pid_t fin = 0;
  while ((fin = ::waitpid(pid, &estado, WNOHANG)) == 0 && steady_clock::now() < limite)
    std::this_thread::sleep_for(milliseconds(20));
  if (fin == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &estado, 0);
    FAIL() << "el programa no se cerró con la señal " << senal;
  }
  ASSERT_TRUE(WIFEXITED(estado)) << "terminó por la señal " << (WIFSIGNALED(estado) ? WTERMSIG(estado) : 0);
  EXPECT_EQ(WEXITSTATUS(estado), 0);
}

INSTANTIATE_TEST_SUITE_P(Senales, CierreSenal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return i.param == SIGTERM ? std::string("SIGTERM")
                                  : i.param == SIGINT ? std::string("SIGINT")
                                                      : std::string("SIGHUP");
                         });

}  // namespace
}  // namespace velorina::prueba
#endif
