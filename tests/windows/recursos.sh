#!/usr/bin/env bash
# What each Windows program carries, read back from the built .exe (icoutils'
# wrestool): the manifest (asInvoker, Windows 10/11, per-monitor DPI v2, long
# paths, UTF-8 code page), the version resource with the project's version,
# and, in the desktop program, the icon under the name Qt looks for.
#   bash tests/windows/recursos.sh VERSION PROGRAMA.exe...
# Prints each program's resources; fails naming what is missing.
set -euo pipefail
version=$1
shift
fallas=0
falta() { echo "FALLA: $1: $2" >&2; fallas=$((fallas + 1)); }

# The StringFileInfo of a VERSIONINFO resource as "Key=Value" lines, and the
# fixed FileVersion as a.b.c.d.
lee_version() {
  python3 -c '
import struct, sys
d = sys.stdin.buffer.read()
def nodo(p):
    largo, lvalor, tipo = struct.unpack_from("<HHH", d, p)
    fin = d.index(b"\0\0", p + 6)
    while (fin - p) % 2: fin = d.index(b"\0\0", fin + 1)
    clave = d[p + 6:fin].decode("utf-16-le")
    q = (fin + 2 + 3) & ~3
    return largo, lvalor, tipo, clave, q
def recorre(p, fin, ruta):
    while p < fin:
        largo, lvalor, tipo, clave, q = nodo(p)
        if largo == 0: break
        if len(ruta) == 2 and ruta[0] == "StringFileInfo":
            valor = d[q:q + 2 * lvalor].decode("utf-16-le").rstrip("\0")
            print(f"{clave}={valor}")
        elif clave in ("StringFileInfo",) or (ruta == ["StringFileInfo"]):
            recorre(q, p + largo, ruta + [clave])
        p = (p + largo + 3) & ~3
largo, lvalor, tipo, clave, q = nodo(0)
f = struct.unpack_from("<13I", d, q)
print("FIXED FileVersion=%d.%d.%d.%d" % (f[2] >> 16, f[2] & 0xffff, f[3] >> 16, f[3] & 0xffff))
recorre((q + lvalor + 3) & ~3, largo, [])
'
}

for exe in "$@"; do
  nombre="$(basename "$exe" .exe)"
  echo "== $nombre.exe"
  wrestool -l "$exe" | sed 's/^/   /'
  manifiesto="$(wrestool -x --raw --type=24 --name=1 "$exe" || true)"
  for esperado in 'level="asInvoker"' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' '>PerMonitorV2</dpiAwareness>' \
                  '>true</longPathAware>' '>UTF-8</activeCodePage>' "name=\"InterfaceVelorina.$nombre\""; do
    grep -qF -- "$esperado" <<<"$manifiesto" || falta "$nombre" "el manifiesto no tiene $esperado"
  done
  echo "   manifiesto: $(grep -oE 'level="[^"]+"|supportedOS Id="[^"]+"|<(dpiAwareness|longPathAware|activeCodePage)[^>]*>[^<]+' <<<"$manifiesto" \
                          | sed -E 's/<([a-zA-Z]+)[^>]*>/\1=/' | paste -sd' ' -)"
  textos="$(wrestool -x --raw --type=16 --name=1 "$exe" | lee_version)" || { falta "$nombre" "sin recurso de versión"; continue; }
  sed 's/^/   versión: /' <<<"$textos"
  for esperado in "FileVersion=$version" "ProductVersion=$version" "OriginalFilename=$nombre.exe" \
                  "ProductName=Interface Velorina"; do
    grep -qxF -- "$esperado" <<<"$textos" || falta "$nombre" "la versión no dice $esperado"
  done
  if [ "$nombre" = velorina ]; then
    wrestool -l --type=14 --name=IDI_ICON1 "$exe" | grep -q . || falta "$nombre" "sin el icono IDI_ICON1"
  fi
done
[ "$fallas" -eq 0 ]
