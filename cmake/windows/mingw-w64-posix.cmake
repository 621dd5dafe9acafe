# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads,
# which Qt needs). The Windows libraries (Qt, hidapi, GoogleTest) come from
# the toolchain cache that prepare-toolchain.sh fills.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELVANE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELVANE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVANE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KELVANE_MINGW}-windres)
# GCC 12 warns falsely about inlined std::string copies (-Wrestrict, its bug
# 105329, -Warray-bounds, -Wstringop-overread); the Linux builds keep these
# warnings.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict -Wno-array-bounds -Wno-stringop-overread")
# -O2 as Debian builds its packages. CMake appends its own "-O3 -DNDEBUG" to
# a _RELEASE_INIT, and the last -O wins, so the flags are set themselves.
# A tree configured before keeps the value it cached: that one is replaced.
if(CMAKE_CXX_FLAGS_RELEASE STREQUAL "-O2 -DNDEBUG -O3 -DNDEBUG")
  unset(CMAKE_CXX_FLAGS_RELEASE CACHE)
endif()
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of Release builds")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of Release builds")

if(NOT KELVANE_WIN_CACHE)
  if(DEFINED ENV{KELVANE_WIN_CACHE})
    set(KELVANE_WIN_CACHE $ENV{KELVANE_WIN_CACHE})
  else()
    set(KELVANE_WIN_CACHE /var/cache/kelvane-win)
  endif()
endif()
# Try-compile projects get the toolchain file again, without the cache.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELVANE_WIN_CACHE)

set(CMAKE_FIND_ROOT_PATH /usr/${KELVANE_MINGW}
    ${KELVANE_WIN_CACHE}/qt ${KELVANE_WIN_CACHE}/hidapi ${KELVANE_WIN_CACHE}/gtest
    ${KELVANE_WIN_CACHE}/headers)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's tools (moc, rcc, uic) run on the build machine: Debian's Qt of the same version.
if(NOT QT_HOST_PATH)
  set(QT_HOST_PATH /usr)
endif()
if(NOT QT_HOST_PATH_CMAKE_DIR)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()

# Tests and test discovery run the Windows programs under wine.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(KELVANE_WINE wine)
  if(KELVANE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
  endif()
endif()
