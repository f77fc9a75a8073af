# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the posix
# threads variant: std::thread and std::jthread need it). The programs run
# here under Wine, which ctest starts for each test.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELORINA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELORINA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELORINA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VELORINA_MINGW}-windres)

# Libraries built for Windows (SQLite, Qt) live outside the work tree; their
# prefixes come in CMAKE_PREFIX_PATH and are searched like the MinGW sysroot.
set(CMAKE_FIND_ROOT_PATH /usr/${VELORINA_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# GCC's and winpthread's run-time libraries go into each program: one .exe
# runs with nothing beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# The link line must not fall back to DLLs after a library named by path.
set(CMAKE_LINK_SEARCH_START_STATIC ON)
set(CMAKE_LINK_SEARCH_END_STATIC ON)

find_program(VELORINA_WINE wine)
if(VELORINA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELORINA_WINE})
endif()
