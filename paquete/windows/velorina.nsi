; Installer of Interface Velorina for Windows (makensis, NSIS 3).
; scripts/windows.sh passes:
;   VERSION   the project's version; VERSION_4 the same as four numbers (a.b.c.d)
;   ORIGEN    the portable folder whose files are installed
;   ARCHIVOS  an include with one "File" line per file of ORIGEN
;   BORRAR    an include with one "Delete"/"RMDir" line per installed file and folder
;   ICONO     the .ico of the Start-menu entry
;   LICENCIA  the licence text shown before installing
;   SALIDA    the setup program to write
; The uninstaller deletes only what the installer wrote, and a movi.ini in the
; program's folder (only the program writes one there, password included): an
; export the user left there stays, and so does the folder.

Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!define NOMBRE "Interface Velorina"
!define CLAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velorina"
; The programs know their installed folder by this file beside them (wherever
; the user put it): movi.ini then goes to %APPDATA%\velorina, never there.
; Renamed here, rename it in src/platform/SistemaWindows.cpp too.
!define DESINSTALADOR "desinstalar.exe"
!define EDITOR "Los autores de Interface Velorina"

Name "${NOMBRE}"
OutFile "${SALIDA}"
InstallDir "$PROGRAMFILES64\Velorina"
InstallDirRegKey HKLM "${CLAVE_DESINSTALAR}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "${NOMBRE} ${VERSION}"
VIProductVersion "${VERSION_4}"
VIAddVersionKey /LANG=0 "ProductName" "${NOMBRE}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Instalador de ${NOMBRE}"
VIAddVersionKey /LANG=0 "CompanyName" "${EDITOR}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 ${EDITOR}. Licencia MIT"

!define MUI_ICON "${ICONO}"
!define MUI_UNICON "${ICONO}"
!define MUI_ABORTWARNING
; The finish page starts the program as the user signed in to Windows, not with
; the installer's administrator rights (see EjecutarComoUsuario).
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION EjecutarComoUsuario

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENCIA}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Spanish"

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; explorer.exe is the shell the user signed in to: a program it opens runs at the
; shell's level, unelevated, with that user's %APPDATA%. No plug-in needed (a
; ShellExecAsUser plug-in does the same from the shell's token, but would have
; to be fetched and kept beside NSIS).
Function EjecutarComoUsuario
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\velorina.exe"'
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Programa"
  !include "${ARCHIVOS}"
  SetOutPath "$INSTDIR"
  File "/oname=velorina.ico" "${ICONO}"
  WriteUninstaller "$INSTDIR\${DESINSTALADOR}"

  CreateShortCut "$SMPROGRAMS\${NOMBRE}.lnk" "$INSTDIR\velorina.exe" "" "$INSTDIR\velorina.ico" 0

  WriteRegStr HKLM "${CLAVE_DESINSTALAR}" "DisplayName" "${NOMBRE}"
  WriteRegStr HKLM "${CLAVE_DESINSTALAR}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${CLAVE_DESINSTALAR}" "DisplayIcon" "$INSTDIR\velorina.ico"
  WriteRegStr HKLM "${CLAVE_DESINSTALAR}" "Publisher" "${EDITOR}"
  WriteRegStr HKLM "${CLAVE_DESINSTALAR}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${CLAVE_DESINSTALAR}" "UninstallString" '"$INSTDIR\${DESINSTALADOR}"'
  WriteRegStr HKLM "${CLAVE_DESINSTALAR}" "QuietUninstallString" '"$INSTDIR\${DESINSTALADOR}" /S'
  WriteRegDWORD HKLM "${CLAVE_DESINSTALAR}" "NoModify" 1
  WriteRegDWORD HKLM "${CLAVE_DESINSTALAR}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${NOMBRE}.lnk"
  !include "${BORRAR}"
  Delete "$INSTDIR\velorina.ico"
  Delete "$INSTDIR\${DESINSTALADOR}"
  Delete "$INSTDIR\movi.ini"
  ; Not /r: whatever the user keeps here stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${CLAVE_DESINSTALAR}"
SectionEnd
