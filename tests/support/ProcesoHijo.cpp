// fork: POSIX systems only.
#include <sys/wait.h>
#include <unistd.h>

#include "Fixtura.h"

namespace velorina::prueba {

// The child runs the body and leaves by _exit with its result, so it never returns into the test
// program; the parent waits and reports how it ended.
int EnProcesoHijo(const std::function<int()>& cuerpo) {
  const pid_t hijo = ::fork();
  if (hijo < 0) {
    ADD_FAILURE() << "fork failed";
    return -1;
  }
  if (hijo == 0) {
    // The value stays 99 when the body throws, because the catch swallows the exception and falls
    // through.
    int r = 99;
    try {
      r = cuerpo();
    } catch (...) {
    }
    ::_exit(r);
  }
  int estado = 0;
  if (::waitpid(hijo, &estado, 0) != hijo) {
    ADD_FAILURE() << "waitpid failed";
    return -1;
  }
  // A child that did not exit normally is reported as ended by a signal; only the low 8 bits of an
  // exit code reach the parent.
  if (!WIFEXITED(estado)) {
    ADD_FAILURE() << "the child was ended by signal " << WTERMSIG(estado);
    return -1;
  }
  return WEXITSTATUS(estado);
}

}  // namespace velorina::prueba
