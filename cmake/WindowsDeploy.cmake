# The zip for Windows users (target windows-zip, part of a MinGW build made here):
# qm-bbd-<version>-windows-x86_64/ with qm-bbd.exe, the Qt DLLs and plugins it loads, the MinGW
# runtime DLLs and a README, packed as <build>/qm-bbd-<version>-windows-x86_64.zip.
include(${CMAKE_CURRENT_LIST_DIR}/WindowsRuntime.cmake)

set(package qm-bbd-${PROJECT_VERSION}-windows-x86_64)
set(stage ${CMAKE_BINARY_DIR}/${package})
set(qt ${QMBBD_WINDOWS_QT_PREFIX})
set(runtime_names)
foreach(dll ${QMBBD_WINDOWS_RUNTIME_DLLS})
  get_filename_component(dll_name ${dll} NAME)
  list(APPEND runtime_names ${stage}/${dll_name})
endforeach()
# Windows users read it in Notepad: CRLF line ends.
configure_file(${PROJECT_SOURCE_DIR}/docs/README-windows.txt ${CMAKE_BINARY_DIR}/README-windows.txt
               NEWLINE_STYLE CRLF)

add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${package}.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${package}.zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/platforms ${stage}/styles
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:qm-bbd> ${stage}/
  COMMAND ${CMAKE_COMMAND} -E copy ${QMBBD_WINDOWS_RUNTIME_DLLS} ${stage}/
  # Debian ships the compiler's runtime DLLs with their symbols: a third of the zip.
  COMMAND ${CMAKE_STRIP} --strip-unneeded ${stage}/qm-bbd.exe ${runtime_names}
  COMMAND ${CMAKE_COMMAND} -E copy ${qt}/bin/Qt6Core.dll ${qt}/bin/Qt6Gui.dll ${qt}/bin/Qt6Widgets.dll ${stage}/
  COMMAND ${CMAKE_COMMAND} -E copy ${qt}/plugins/platforms/qwindows.dll ${stage}/platforms/
  COMMAND ${CMAKE_COMMAND} -E copy ${qt}/plugins/styles/qwindowsvistastyle.dll ${stage}/styles/
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/README-windows.txt ${stage}/README.txt
  COMMAND ${CMAKE_COMMAND} -E tar cf ${package}.zip --format=zip ${package}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS qm-bbd ${CMAKE_BINARY_DIR}/README-windows.txt
  COMMENT "Packing ${package}.zip")
add_custom_target(windows-zip ALL DEPENDS ${CMAKE_BINARY_DIR}/${package}.zip)
set(QMBBD_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/${package}.zip)
