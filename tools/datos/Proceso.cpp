/*
 * Spawns a child with posix_spawnp whose standard input is the read end of a pipe, and gives the
 * caller the write end as a buffered stdio stream. The constructor builds argv and an envp from
 * the current environment plus the extra pairs. Termina closes that stream so the child sees end
 * of input, then reaps it.
 */
#include "Proceso.h"

#include <fcntl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace velorina::datos {

Proceso::Proceso(const std::vector<std::string>& argumentos, const std::vector<std::string>& entorno) {
  // A child that dies early must give an error, not kill us on the next write.
  std::signal(SIGPIPE, SIG_IGN);
  int tubo[2];
  // Close-on-exec: a later child must not hold this pipe open, or psql never sees its end.
  if (pipe2(tubo, O_CLOEXEC) != 0) throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  // dup2 leaves descriptor 0 without close-on-exec, so only this copy of the read end survives the
  // exec.
  posix_spawn_file_actions_adddup2(&acciones, tubo[0], 0);
  posix_spawn_file_actions_addclose(&acciones, tubo[0]);
  posix_spawn_file_actions_addclose(&acciones, tubo[1]);

  std::vector<char*> argv;
  for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  // Extra pairs go after the inherited ones; they are added, not merged.
  for (const std::string& e : entorno) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int rc = posix_spawnp(&pid_, argv[0], &acciones, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&acciones);
  // The parent drops its read end so that writes fail with EPIPE once the child exits.
  close(tubo[0]);
  if (rc != 0) {
    close(tubo[1]);
    pid_ = -1;
    throw std::runtime_error("no se pudo ejecutar " + argumentos.front() + ": " + std::strerror(rc));
  }
  entrada_ = fdopen(tubo[1], "w");
  std::setvbuf(entrada_, nullptr, _IOFBF, 1 << 16);
}

bool Proceso::Termina() {
  if (pid_ < 0) return false;
  if (entrada_) {
    std::fclose(entrada_);
    entrada_ = nullptr;
  }
  int estado = 0;
  // Retries only when a signal interrupted the wait.
  while (waitpid(pid_, &estado, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  // A child killed by a signal also counts as failure.
  return WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

Proceso::~Proceso() { Termina(); }

}  // namespace velorina::datos
