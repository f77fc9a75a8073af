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

// The tests' text is UTF-8, as the program's; the wide call keeps a value
// with "ñ" as it is, where the narrow one would read it in the ANSI code page.
inline std::wstring AnchoDePrueba(const char* utf8) {
  std::wstring w;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
    unsigned c = *p++;
    int mas = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (mas) c &= 0x3Fu >> mas;
    for (; mas > 0 && (*p & 0xC0) == 0x80; --mas) c = (c << 6) | (*p++ & 0x3Fu);
    if (c >= 0x10000) {
      w += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      w += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      w += static_cast<wchar_t>(c);
    }
  }
  return w;
}

inline int setenv(const char* nombre, const char* valor, int reemplaza) {
  if (!reemplaza && std::getenv(nombre)) return 0;
  return ::_wputenv_s(AnchoDePrueba(nombre).c_str(), AnchoDePrueba(valor).c_str());
}

inline int unsetenv(const char* nombre) { return ::_wputenv_s(AnchoDePrueba(nombre).c_str(), L""); }

inline char* mkdtemp(char* plantilla) {
  if (::_mktemp_s(plantilla, std::strlen(plantilla) + 1) != 0) return nullptr;
  return ::_mkdir(plantilla) == 0 ? plantilla : nullptr;
}

// Only F_GETFD: whether the descriptor is open.
inline int fcntl(int fd, int) { return ::_get_osfhandle(fd) == -1 ? -1 : 0; }
#endif
