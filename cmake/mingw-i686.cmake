# Cross build for 32-bit Windows with the MinGW-w64 toolchain. The compilers
# are the POSIX-threads flavour, whose C++ library has std::thread; they are
# named here, so the system's choice of default flavour does not matter.
#
# The codec libraries come from the cache that scripts/mingw_codecs.sh
# builds (FX_MINGW_CODECS, by default the one it names current).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
if(NOT FX_MINGW_CODECS)
  if(DEFINED ENV{FX_MINGW_CACHE})
    set(FX_MINGW_CODECS $ENV{FX_MINGW_CACHE}/current)
  else()
    set(FX_MINGW_CODECS /var/cache/fxhost-mingw/current)
  endif()
endif()
set(FX_MINGW_CODECS ${FX_MINGW_CODECS} CACHE PATH "The cross-built codec libraries (scripts/mingw_codecs.sh)")
set(CMAKE_FIND_ROOT_PATH ${FX_MINGW_CODECS} /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives only: the products carry their libraries inside.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
