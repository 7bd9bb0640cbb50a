# The zip for Windows users (target windows-zip, part of a MinGW build made here):
# qm-bbd-<version>-windows-x86_64/ with qm-bbd.exe, the Qt DLLs and plugins it loads, the MinGW
# runtime DLLs and a README, packed as <build>/qm-bbd-<version>-windows-x86_64.zip.
# The installer (target windows-setup) installs the same files: <build>/qm-bbd-<version>-setup-x86_64.exe,
# made by makensis (Debian: nsis) from packaging/windows/qm-bbd-setup.nsi.in.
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

# The files of the package as they lie in the folder, for the installer's File and Delete lines.
set(package_files qm-bbd.exe README.txt Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll
                  styles/qwindowsvistastyle.dll)
foreach(dll ${QMBBD_WINDOWS_RUNTIME_DLLS})
  get_filename_component(dll_name ${dll} NAME)
  list(APPEND package_files ${dll_name})
endforeach()

find_program(QMBBD_MAKENSIS makensis)
if(NOT QMBBD_MAKENSIS)
  message(STATUS "No makensis (Debian: nsis): the installer for Windows is not built")
  return()
endif()
set(QMBBD_SETUP_STAGE ${stage})
set(QMBBD_SETUP_ICON ${PROJECT_SOURCE_DIR}/data/icons/qm-bbd.ico)
set(QMBBD_SETUP_OUTFILE ${CMAKE_BINARY_DIR}/qm-bbd-${PROJECT_VERSION}-setup-x86_64.exe)
set(QMBBD_SETUP_FILE_LINES)
set(QMBBD_SETUP_DELETE_LINES)
set(QMBBD_SETUP_NAME_LINES)
foreach(file ${package_files})
  string(REPLACE "/" "\\" windows_name ${file})
  get_filename_component(folder ${file} DIRECTORY)
  if(folder)
    string(PREPEND folder "\\")
  endif()
  string(APPEND QMBBD_SETUP_FILE_LINES "  SetOutPath \"$StageDir${folder}\"\n  File \"${stage}/${file}\"\n")
  string(APPEND QMBBD_SETUP_NAME_LINES "  !insertmacro \${each} \"${windows_name}\"\n")
  string(APPEND QMBBD_SETUP_DELETE_LINES "  Delete \"$INSTDIR\\${windows_name}\"\n")
endforeach()
set(QMBBD_WINDOWS_SETUP_SCRIPT ${CMAKE_BINARY_DIR}/qm-bbd-setup.nsi)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/qm-bbd-setup.nsi.in ${QMBBD_WINDOWS_SETUP_SCRIPT} @ONLY)
add_custom_command(OUTPUT ${QMBBD_SETUP_OUTFILE}
  COMMAND ${QMBBD_MAKENSIS} -V2 ${QMBBD_WINDOWS_SETUP_SCRIPT}
  DEPENDS ${CMAKE_BINARY_DIR}/${package}.zip ${QMBBD_WINDOWS_SETUP_SCRIPT} ${QMBBD_SETUP_ICON}
  COMMENT "Making qm-bbd-${PROJECT_VERSION}-setup-x86_64.exe")
add_custom_target(windows-setup ALL DEPENDS ${QMBBD_SETUP_OUTFILE})
set(QMBBD_WINDOWS_SETUP ${QMBBD_SETUP_OUTFILE})
