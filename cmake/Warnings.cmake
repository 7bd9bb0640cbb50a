# Warnings for the project's own code only (Qt's headers come in as system headers); errors only when
# asked for, so that a newer compiler never breaks a user's build.
add_library(qmbbd_options INTERFACE)
if(MSVC)
  target_compile_options(qmbbd_options INTERFACE /W4 /permissive- /utf-8)
  if(QMBBD_WERROR)
    target_compile_options(qmbbd_options INTERFACE /WX)
  endif()
else()
  target_compile_options(qmbbd_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
  if(QMBBD_WERROR)
    target_compile_options(qmbbd_options INTERFACE -Werror)
  endif()
endif()
target_compile_definitions(qmbbd_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS)
if(QMBBD_SANITIZE)
  target_compile_options(qmbbd_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(qmbbd_options INTERFACE -fsanitize=address,undefined)
endif()

# One call per area library: static, the project's warnings, its folder on the include path of `src/`.
function(qmbbd_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC qmbbd_options)
endfunction()

# One Qt Test executable registered with CTest; offscreen unless the test sets its own platform.
function(qmbbd_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE Qt6::Test qmbbd_options)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FATAL_WARNINGS=0;ASAN_OPTIONS=detect_leaks=0"
    LABELS unit TIMEOUT 120)
endfunction()

# Every test_*.cpp in the calling folder becomes one test, named <area>_<file>, linked to `library`.
# The files named after POSIX_ONLY test POSIX backends and are left out of a Windows build.
function(qmbbd_area_tests area library)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "POSIX_ONLY")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    if(WIN32 AND name IN_LIST arg_POSIX_ONLY)
      continue()
    endif()
    qmbbd_test(${area}_${name} ${source})
    target_link_libraries(${area}_${name} PRIVATE ${library} qmbbd_testsupport)
  endforeach()
endfunction()
