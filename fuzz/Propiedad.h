// A property that must hold for every input: print it and stop, so that
// libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

#define EXIGE(c)                                                              \
  do {                                                                        \
    if (!(c)) {                                                               \
      std::fprintf(stderr, "%s:%d: no se cumple: %s\n", __FILE__, __LINE__, #c); \
      std::abort();                                                           \
    }                                                                         \
  } while (0)
