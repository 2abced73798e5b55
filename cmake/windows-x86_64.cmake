# Cross-build for 64-bit Windows with MinGW-w64 (posix threads), against the libraries that
# scripts/windows-toolchain.sh builds into its cache folder.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/windows-x86_64.cmake
# PCR_WINDOWS_ARCH=i686 (cmake/windows-i686.cmake sets it) builds for 32-bit Windows instead.
# The cache folder: -DPCR_WINDOWS_TOOLCHAIN=..., else the environment variable of that name, else
# ${XDG_CACHE_HOME:-$HOME/.cache}/pcr-windows-toolchain (the script's default).
set(CMAKE_SYSTEM_NAME Windows)
if(NOT PCR_WINDOWS_ARCH)
  if(DEFINED ENV{PCR_WINDOWS_ARCH} AND NOT "$ENV{PCR_WINDOWS_ARCH}" STREQUAL "")
    set(PCR_WINDOWS_ARCH "$ENV{PCR_WINDOWS_ARCH}")
  else()
    set(PCR_WINDOWS_ARCH x86_64)
  endif()
endif()
set(ENV{PCR_WINDOWS_ARCH} "${PCR_WINDOWS_ARCH}")
set(CMAKE_SYSTEM_PROCESSOR ${PCR_WINDOWS_ARCH})
set(PCR_WINDOWS_TRIPLE ${PCR_WINDOWS_ARCH}-w64-mingw32)

if(NOT PCR_WINDOWS_TOOLCHAIN)
  if(DEFINED ENV{PCR_WINDOWS_TOOLCHAIN} AND NOT "$ENV{PCR_WINDOWS_TOOLCHAIN}" STREQUAL "")
    set(PCR_WINDOWS_TOOLCHAIN "$ENV{PCR_WINDOWS_TOOLCHAIN}")
  elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(PCR_WINDOWS_TOOLCHAIN "$ENV{XDG_CACHE_HOME}/pcr-windows-toolchain")
  else()
    set(PCR_WINDOWS_TOOLCHAIN "$ENV{HOME}/.cache/pcr-windows-toolchain")
  endif()
endif()
# try_compile projects run this file again: hand the folder on through the environment.
set(ENV{PCR_WINDOWS_TOOLCHAIN} "${PCR_WINDOWS_TOOLCHAIN}")
set(PCR_WINDOWS_PREFIX "${PCR_WINDOWS_TOOLCHAIN}/${PCR_WINDOWS_TRIPLE}")

set(CMAKE_C_COMPILER ${PCR_WINDOWS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PCR_WINDOWS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PCR_WINDOWS_TRIPLE}-windres)

# Libraries and headers come only from the MinGW runtime and the cache; programs run on this
# machine (host Qt's moc, rcc and uic).
set(CMAKE_FIND_ROOT_PATH /usr/${PCR_WINDOWS_TRIPLE} "${PCR_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's build tools come from the host's Qt of the same version (qt6-base-dev-tools).
if(NOT QT_HOST_PATH)
  set(QT_HOST_PATH /usr)
endif()
if(NOT QT_HOST_PATH_CMAKE_DIR)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()

# pkg-config answers for the cache, never with the host's Linux libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${PCR_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
