# The program's icon has one source, paquete/velorina.svg: each size is drawn
# from it at build time (rsvg-convert) for the windows (a Qt resource, see
# src/app) and, on Windows, gathered into velorina.ico for the .exe, the
# shortcut and the list of programs (cmake/RecursosWindows.cmake, icotool).
find_program(VELORINA_RSVG rsvg-convert REQUIRED)
set(VELORINA_ICONO_DIR ${CMAKE_BINARY_DIR}/icono)
set(VELORINA_ICONO_LADOS 16 24 32 48 64 256)
set(VELORINA_ICONO_PNG)
foreach(lado ${VELORINA_ICONO_LADOS})
  set(png ${VELORINA_ICONO_DIR}/velorina-${lado}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELORINA_ICONO_DIR}
    COMMAND ${VELORINA_RSVG} -w ${lado} -h ${lado} -o ${png} ${CMAKE_SOURCE_DIR}/paquete/velorina.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/paquete/velorina.svg VERBATIM)
  list(APPEND VELORINA_ICONO_PNG ${png})
endforeach()

if(WIN32)
  # 16 to 48 as pictures, 256 as PNG, as Windows keeps them.
  find_program(VELORINA_ICOTOOL icotool REQUIRED)
  set(VELORINA_ICONO ${VELORINA_ICONO_DIR}/velorina.ico)
  set(orden)
  foreach(lado 16 24 32 48)
    list(APPEND orden ${VELORINA_ICONO_DIR}/velorina-${lado}.png)
  endforeach()
  add_custom_command(OUTPUT ${VELORINA_ICONO}
    COMMAND ${VELORINA_ICOTOOL} -c -o ${VELORINA_ICONO} ${orden} -r ${VELORINA_ICONO_DIR}/velorina-256.png
    DEPENDS ${VELORINA_ICONO_PNG} VERBATIM)
  add_custom_target(velorina_icono DEPENDS ${VELORINA_ICONO})
endif()
