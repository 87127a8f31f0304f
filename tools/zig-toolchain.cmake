# Builds with the C++ compiler of the `ziglang` Python package for an old
# glibc, so that one Linux wheel installs on every distribution from glibc
# 2.17 on. Zig links its own libc++ statically.
#
# ZIG_EXECUTABLE (cache or environment) names the zig binary; without it the
# one of the ziglang package importable by Python_EXECUTABLE (set by
# scikit-build-core) or by python3 on PATH is used.
set(VAZAZADE_ZIG_TARGET "x86_64-linux-gnu.2.17" CACHE STRING "zig target triple with glibc version")

if(NOT ZIG_EXECUTABLE AND DEFINED ENV{ZIG_EXECUTABLE})
  set(ZIG_EXECUTABLE "$ENV{ZIG_EXECUTABLE}")
endif()
if(NOT ZIG_EXECUTABLE)
  if(Python_EXECUTABLE)
    set(zig_python "${Python_EXECUTABLE}")
  else()
    find_program(zig_python NAMES python3 python REQUIRED)
  endif()
  execute_process(
    COMMAND "${zig_python}" -c "import os, ziglang; print(os.path.join(os.path.dirname(ziglang.__file__), 'zig'))"
    OUTPUT_VARIABLE ZIG_EXECUTABLE OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE zig_found)
  if(NOT zig_found EQUAL 0)
    message(FATAL_ERROR "the zig toolchain needs the ziglang package (pip install ziglang) or ZIG_EXECUTABLE")
  endif()
endif()
set(ZIG_EXECUTABLE "${ZIG_EXECUTABLE}" CACHE FILEPATH "zig binary")
# The compiler checks configure projects of their own that read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZIG_EXECUTABLE VAZAZADE_ZIG_TARGET)

set(CMAKE_C_COMPILER "${ZIG_EXECUTABLE}" cc -target ${VAZAZADE_ZIG_TARGET})
set(CMAKE_CXX_COMPILER "${ZIG_EXECUTABLE}" c++ -target ${VAZAZADE_ZIG_TARGET})
