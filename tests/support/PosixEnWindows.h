// The few POSIX calls the tests use to set up folders and the environment,
// for the tests' Windows build (force-included there; the programs never
// see it: they go through platform/Sistema).
#pragma once

#ifdef _WIN32
#include <direct.h>
#include <io.h>

#include <cstdlib>
#include <cstring>
#include <string>

#define F_GETFD 1

inline int mkdir(const char* ruta, unsigned) { return ::_mkdir(ruta); }

inline int setenv(const char* nombre, const char* valor, int reemplaza) {
  if (!reemplaza && std::getenv(nombre)) return 0;
  return ::_putenv_s(nombre, valor);
}

inline int unsetenv(const char* nombre) { return ::_putenv_s(nombre, ""); }

inline char* mkdtemp(char* plantilla) {
  if (::_mktemp_s(plantilla, std::strlen(plantilla) + 1) != 0) return nullptr;
  return ::_mkdir(plantilla) == 0 ? plantilla : nullptr;
}

// Only F_GETFD: whether the descriptor is open.
inline int fcntl(int fd, int) { return ::_get_osfhandle(fd) == -1 ? -1 : 0; }
#endif
