# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix-threads flavour, which
# std::thread and friends need). A Qt for MinGW is found through CMAKE_PREFIX_PATH (its prefix), with
# QT_HOST_PATH=/usr for the host's moc/rcc/uic.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QMBBD_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${QMBBD_MINGW_PREFIX}-gcc-posix ${QMBBD_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${QMBBD_MINGW_PREFIX}-g++-posix ${QMBBD_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${QMBBD_MINGW_PREFIX}-windres)

# Packages are looked for only in the MinGW sysroot and in the Qt prefixes named by CMAKE_PREFIX_PATH,
# never among the host's libraries.
set(CMAKE_FIND_ROOT_PATH /usr/${QMBBD_MINGW_PREFIX} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
