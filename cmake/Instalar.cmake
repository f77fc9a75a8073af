# Installing and the Debian package. The version has one source,
# project(... VERSION): the programs print it and the package carries it.
include(GNUInstallDirs)

configure_file(${CMAKE_SOURCE_DIR}/src/Version.h.in ${CMAKE_BINARY_DIR}/generado/Version.h @ONLY)
add_library(velorina_version INTERFACE)
target_include_directories(velorina_version INTERFACE ${CMAKE_BINARY_DIR}/generado)

set(VELORINA_PROGRAMAS)
foreach(programa velorina velorina-export velorina-muestra)
  if(TARGET ${programa})
    target_link_libraries(${programa} PRIVATE velorina_version)
    list(APPEND VELORINA_PROGRAMAS ${programa})
  endif()
endforeach()
install(TARGETS ${VELORINA_PROGRAMAS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian's places, whatever the project is called.
set(VELORINA_DOC ${CMAKE_INSTALL_DATADIR}/doc/velorina)
set(VELORINA_PAQUETE ${CMAKE_SOURCE_DIR}/paquete)

if(TARGET velorina)
  install(FILES ${VELORINA_PAQUETE}/velorina.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${VELORINA_PAQUETE}/velorina.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# Man page and changelog compressed as Debian wants them: -n keeps the
# name and time out, so two builds give the same bytes.
find_program(GZIP gzip REQUIRED)
configure_file(${VELORINA_PAQUETE}/changelog.in ${CMAKE_BINARY_DIR}/paquete/changelog @ONLY)
set(VELORINA_COMPRIMIDOS)
function(velorina_comprime fuente nombre)
  set(destino ${CMAKE_BINARY_DIR}/paquete/${nombre}.gz)
  add_custom_command(OUTPUT ${destino}
                     COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${GZIP} ${fuente} ${destino}
                     DEPENDS ${fuente} VERBATIM)
  set(VELORINA_COMPRIMIDOS ${VELORINA_COMPRIMIDOS} ${destino} PARENT_SCOPE)
endfunction()
# One man page for each program (sources in docs/).
foreach(programa ${VELORINA_PROGRAMAS})
  velorina_comprime(${CMAKE_SOURCE_DIR}/docs/${programa}.1 ${programa}.1)
  install(FILES ${CMAKE_BINARY_DIR}/paquete/${programa}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
velorina_comprime(${CMAKE_BINARY_DIR}/paquete/changelog changelog)
add_custom_target(velorina_comprimidos ALL DEPENDS ${VELORINA_COMPRIMIDOS})
install(FILES ${CMAKE_BINARY_DIR}/paquete/changelog.gz ${VELORINA_PAQUETE}/copyright DESTINATION ${VELORINA_DOC})
# The user guides only: docs/desarrollo/ and bench/README.md stay in the
# source tree.
file(GLOB VELORINA_DOCS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${VELORINA_DOCS} DESTINATION ${VELORINA_DOC})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velorina)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Interface Velorina")
set(CPACK_PACKAGE_CONTACT "Interface Velorina <velorina@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "exportador de movimientos contables y créditos")
set(CPACK_PACKAGE_DESCRIPTION
    "Lee las bases de datos de una aplicación de contabilidad y facturación (un
servidor SQL por ODBC, o los archivos de Access de un directorio de datos) y
escribe los dos archivos de texto de formato fijo que importa el paquete
contable: el Archivo de Contabilidad y el Archivo de Créditos.
.
Incluye el programa de escritorio (velorina), el exportador de línea de
órdenes (velorina-export) y el generador de datos de muestra
(velorina-muestra).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries from the binaries themselves; Qt's Spanish texts are loaded at
# run time, so no library names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
# Not linked: the ODBC driver for SQL Server (FreeTDS), Wine's Tahoma, the
# windows' face (loaded from its file; without it the desktop's face stands
# in), and mdbtools' commands to look into an Access file by hand (the
# program reads Access files with its own code).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tdsodbc, fonts-wine")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mdbtools")
include(CPack)
