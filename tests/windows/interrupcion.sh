#!/usr/bin/env bash
# Ctrl+C in a console stops the Windows export and leaves the old file as it
# was, with no temporary file beside it. Wine gives a program a console only
# on a terminal, so the program runs on a pseudo-terminal and the Ctrl+C is
# typed there once the first progress line shows that writing is under way.
#   interrupcion.sh LINUX_BIN WINDOWS_BIN TRABAJO
set -euo pipefail
linux=${1:?LINUX_BIN} windows=${2:?WINDOWS_BIN} trabajo=${3:?TRABAJO}
rm -rf "$trabajo"
mkdir -p "$trabajo"
ventana() { printf 'Z:%s\n' "${1//\//\\}"; }

"$linux/velorina-muestra" --dir "$trabajo/datos" --formato sqlite --lineas 300000 --anio 2026 >/dev/null
wine "$windows/velorina-export.exe" conexion --tipo jet --ubicacion "$(ventana "$trabajo/datos")" \
  --ini "$(ventana "$trabajo/movi.ini")" </dev/null >/dev/null
printf 'el archivo anterior\r\n' >"$trabajo/salida.txt"
cp "$trabajo/salida.txt" "$trabajo/anterior.txt"

salida=$(python3 - "$trabajo/estado" wine "$windows/velorina-export.exe" comprobantes --reemplazar \
  --desde 01-01-2026 --hasta 31-12-2026 --ini "$(ventana "$trabajo/movi.ini")" \
  --salida "$(ventana "$trabajo/salida.txt")" <<'PY'
import os, pty, select, sys, time
estado, orden = sys.argv[1], sys.argv[2:]
pid, fd = pty.fork()
if pid == 0:
    os.execvp(orden[0], orden)
leido, enviado, inicio = b"", False, time.monotonic()
while True:
    if not enviado and "líneas escritas".encode() in leido:
        os.write(fd, b"\x03")
        enviado = True
    if time.monotonic() - inicio > 120:
        os.kill(pid, 9)
    listo, _, _ = select.select([fd], [], [], 0.05)
    if not listo:
        continue
    try:
        trozo = os.read(fd, 4096)
    except OSError:
        break
    if not trozo:
        break
    leido += trozo
_, st = os.waitpid(pid, 0)
open(estado, "w").write("%d %d\n" % (os.waitstatus_to_exitcode(st), enviado))
sys.stdout.write(leido.decode("utf-8", "replace"))
PY
)
read -r codigo enviado <"$trabajo/estado"
falla() { echo "interrupcion: $*" >&2; printf '%s\n' "$salida" | cat -v >&2; exit 1; }
[ "$enviado" = 1 ] || falla "no hubo línea de avance a la que interrumpir"
# 0xC000013A, Windows' status for a program stopped by Ctrl+C; Wine hands
# over its low byte.
[ "$codigo" = 58 ] || falla "estado $codigo, se esperaba 58 (0xC000013A)"
cmp "$trabajo/anterior.txt" "$trabajo/salida.txt" || falla "el archivo anterior cambió"
[[ $salida == *"interrumpido;"*"quedó como estaba"* ]] || falla "no dice que el archivo quedó como estaba"
sobra=$(find "$trabajo" -maxdepth 1 -name '*salida.txt*' ! -name salida.txt)
[ -z "$sobra" ] || falla "quedó un temporal: $sobra"
echo "interrupcion: Ctrl+C dejó el archivo anterior como estaba"
