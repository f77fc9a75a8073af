#!/usr/bin/env bash
# Every file name goes through platform/Sistema (UTF-8 names, UTF-16 on
# Windows): a narrow call elsewhere finds no folder named "Año" on Windows.
# Fails, naming each line, when one appears in the programs (src/, tools/)
# or in the fixtures every test uses (tests/support/).
#   nombres-por-la-costura.sh RAIZ
# SQLite takes its names in UTF-8 through its own calls (sqlite3_open_v2):
# those are not narrow. PosixEnWindows.h is the tests' own stand-in for the
# POSIX names and stays out.
set -euo pipefail
raiz=${1:?RAIZ}
cd "$raiz"
# The C and C++ library's calls that take a name in the ANSI code page on
# Windows, and std::filesystem, which reads a std::string the same way.
llamadas='fopen|freopen|_wfopen|stat|lstat|_stat|_stat64|access|_access|remove|rename|unlink|_unlink|mkdir|_mkdir|rmdir|_rmdir|opendir|realpath|chmod|_chmod|truncate|creat|_open|_sopen|_sopen_s|CreateFileA|DeleteFileA|MoveFileA|MoveFileExA|GetFileAttributesA'
patron="(std::filesystem|#include <filesystem>|[io]?fstream\\b|::open[[:space:]]*\\(|(^|[^[:alnum:]_.>:])(::|std::)?($llamadas)[[:space:]]*\\()"
encontrado=$(find src tools tests/support -type f \( -name '*.cpp' -o -name '*.h' \) \
               ! -path 'src/platform/Sistema*' ! -name PosixEnWindows.h -print0 |
             xargs -0 grep -nE "$patron" |
             grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)
if [ -n "$encontrado" ]; then
  echo "Llamadas de archivo fuera de platform/Sistema (use las de Sistema.h):" >&2
  echo "$encontrado" >&2
  exit 1
fi
echo "nombres-por-la-costura: ninguna llamada de archivo fuera de platform/Sistema"
