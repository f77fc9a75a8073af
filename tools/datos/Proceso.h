// A child process fed through its standard input (psql for loading).
// Proceso.cpp spawns it on POSIX systems, ProcesoWindows.cpp on Windows.
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>
#include <vector>

namespace velorina::datos {

class Proceso {
 public:
  // `entorno` adds NAME=value pairs to this process's environment.
  Proceso(const std::vector<std::string>& argumentos, const std::vector<std::string>& entorno);
  ~Proceso();  // closes the input and waits
  Proceso(const Proceso&) = delete;
  Proceso& operator=(const Proceso&) = delete;

  std::FILE* entrada() { return entrada_; }
  // Closes the input and waits; true when the child ended with status 0.
  bool Termina();

 private:
  pid_t pid_ = -1;
  void* manija_ = nullptr;  // Windows: the child's process handle
  std::FILE* entrada_ = nullptr;
};

}  // namespace velorina::datos
