# What a Windows program carries besides its code: a manifest (asInvoker,
# Windows 10/11, per-monitor DPI, long paths, UTF-8 code page), a version
# resource from project(... VERSION), and for the desktop program the icon
# drawn from paquete/velorina.svg, the one its windows show.
set(VELORINA_EDITOR "Los autores de Interface Velorina")

# a.b -> a.b.0.0 (the manifest) and a,b,0,0 (the version resource).
set(VELORINA_VERSION_4 ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
foreach(parte PATCH TWEAK)
  if("${PROJECT_VERSION_${parte}}" STREQUAL "")
    string(APPEND VELORINA_VERSION_4 ".0")
  else()
    string(APPEND VELORINA_VERSION_4 ".${PROJECT_VERSION_${parte}}")
  endif()
endforeach()
string(REPLACE "." "," VELORINA_VERSION_COMAS ${VELORINA_VERSION_4})

# The icon (velorina_icono, made by cmake/IconoVelorina.cmake with the desktop program).
set(VELORINA_ICONO ${CMAKE_BINARY_DIR}/icono/velorina.ico)

function(velorina_recursos_windows programa descripcion)
  set(VELORINA_PROGRAMA ${programa})
  set(VELORINA_DESCRIPCION "${descripcion}")
  set(dir ${CMAKE_BINARY_DIR}/recursos/${programa})
  set(VELORINA_MANIFIESTO ${dir}/${programa}.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/paquete/windows/velorina.manifest.in ${VELORINA_MANIFIESTO} @ONLY)
  set(VELORINA_LINEA_ICONO "")
  if(programa STREQUAL "velorina")
    # IDI_ICON1: the name Qt looks for when a window has no icon of its own.
    set(VELORINA_LINEA_ICONO "IDI_ICON1 ICON \"${VELORINA_ICONO}\"")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/paquete/windows/recursos.rc.in ${dir}/${programa}.rc @ONLY)
  target_sources(${programa} PRIVATE ${dir}/${programa}.rc)
  set_property(SOURCE ${dir}/${programa}.rc TARGET_DIRECTORY ${programa} APPEND PROPERTY OBJECT_DEPENDS ${VELORINA_MANIFIESTO})
  if(programa STREQUAL "velorina")
    set_property(SOURCE ${dir}/${programa}.rc TARGET_DIRECTORY ${programa} APPEND PROPERTY OBJECT_DEPENDS ${VELORINA_ICONO})
    add_dependencies(${programa} velorina_icono)
  endif()
endfunction()

foreach(par "velorina|Interface Velorina"
            "velorina-export|Interface Velorina: exportación por línea de órdenes"
            "velorina-muestra|Interface Velorina: datos de muestra")
  string(REPLACE "|" ";" par "${par}")
  list(GET par 0 programa)
  list(GET par 1 descripcion)
  if(TARGET ${programa})
    velorina_recursos_windows(${programa} "${descripcion}")
  endif()
endforeach()
