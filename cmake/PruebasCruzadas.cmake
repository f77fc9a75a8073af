# Tests of a cross build (Windows programs run under Wine): GoogleTest is
# built here from Debian's sources (the googletest package), and each test
# program is one ctest entry. Listing every test would start each program
# once per test under the emulator, a second or two each.
set(VELORINA_GTEST_FUENTES /usr/src/googletest CACHE PATH "GoogleTest's sources, built for the target")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
# GoogleTest's own code is not ours to keep free of warnings.
add_subdirectory(${VELORINA_GTEST_FUENTES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# (It names its targets GTest::gtest and GTest::gtest_main itself.)
foreach(t gtest gtest_main)
  target_compile_options(${t} PRIVATE -w)
endforeach()

# The programs the Windows tests compare with or take data from: the Linux
# build's (VELORINA_LINUX_BIN, e.g. build/bin); empty when there is none.
set(VELORINA_LINUX_BIN "" CACHE PATH "Folder of the Linux build's programs")

# Tests that check what only Linux has, left out on Windows:
# - settings: XDG_CONFIG_HOME and ~/.config, /usr, file modes, "/" paths
#   (Windows keeps movi.ini beside the program or in %APPDATA%\velorina);
# - a folder name with "?" (not allowed in Windows names);
# - tests that load the server through psql: under Wine a Linux psql cannot
#   be fed through a pipe. The server path itself (odbc32 -> the host's
#   unixODBC -> psqlODBC) is compared with Linux by windows.mismos_bytes,
#   on data the Linux build loads.
set(VELORINA_FILTRO_prueba_settings "Ubicacion.*:Disco.*:Opciones.ValoresGrabadosYPorDefecto")
set(VELORINA_FILTRO_prueba_platform_db
    "SqliteTest.LeeValoresPorTipoDeclarado:AmbosProveedores.*:Odbc.*:Muestra.LasMismasFilasEnElServidor:TablaQueFalta.UnMensajeEnCadaProveedorYLectura")
set(VELORINA_FILTRO_prueba_export
    "*/Postgres:ImportesGrandes.LosDosProveedoresEscribenLoMismo:MemoriaServidor.*:MotoresServidor.*:Muestra.LosTresProveedoresDanLosMismosArchivos")

# gtest_discover_tests(target [TEST_PREFIX p] [PROPERTIES k v …] …): one
# entry `<p>todo` running the whole program.
function(gtest_discover_tests objetivo)
  cmake_parse_arguments(A "" "TEST_PREFIX;DISCOVERY_TIMEOUT" "PROPERTIES;EXTRA_ARGS" ${ARGN})
  if(VELORINA_FILTRO_${objetivo})
    list(APPEND A_EXTRA_ARGS "--gtest_filter=-${VELORINA_FILTRO_${objetivo}}")
  endif()
  add_test(NAME ${A_TEST_PREFIX}todo COMMAND ${objetivo} ${A_EXTRA_ARGS})
  if(A_PROPERTIES)
    set_tests_properties(${A_TEST_PREFIX}todo PROPERTIES ${A_PROPERTIES})
  endif()
endfunction()
