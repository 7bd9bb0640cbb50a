# Where the DLLs of a MinGW build of the program live on the build machine: Qt's bin folder (its
# plugins sit beside it, in ../plugins) and the compiler's runtime. QMBBD_WINDOWS_DLL_DIRS lists the
# folders; QMBBD_WINDOWS_RUNTIME_DLLS the compiler's runtime DLLs themselves. Used to run the tests under
# Wine and by scripts/build-windows to pack the zip.
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT qt_core_dll)
  get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(qt_bin_dir "${qt_core_dll}" DIRECTORY)

set(runtime_dlls)
set(dll_dirs "${qt_bin_dir}")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE path
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(WARNING "The compiler does not know where ${dll} is; the Windows build will not run")
    continue()
  endif()
  get_filename_component(path "${path}" REALPATH)
  get_filename_component(dir "${path}" DIRECTORY)
  list(APPEND runtime_dlls "${path}")
  list(APPEND dll_dirs "${dir}")
endforeach()
list(REMOVE_DUPLICATES dll_dirs)
set(QMBBD_WINDOWS_DLL_DIRS "${dll_dirs}" CACHE INTERNAL "Folders of the DLLs the Windows build loads")
set(QMBBD_WINDOWS_RUNTIME_DLLS "${runtime_dlls}" CACHE INTERNAL "The compiler's runtime DLLs")
set(QMBBD_WINDOWS_QT_PREFIX "${qt_bin_dir}/.." CACHE INTERNAL "The MinGW Qt the build uses")
