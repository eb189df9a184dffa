# SPDX-License-Identifier: Apache-2.0
# Cross-builds kestrel.dll for 64-bit Windows on Debian: clang with lld and the
# mingw-w64 headers and libraries (packages mingw-w64-x86-64-dev and
# g++-mingw-w64-x86-64-posix).  Target programs run under wine64.
#
#   cmake -G Ninja -S . -B build-windows \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/windows-x86_64.cmake
#
# clang does not recognise Debian's GCC directory name (12-posix), so on its
# own it misses libstdc++'s headers and libgcc and searches the host's
# /usr/include.  A sysroot of two symbolic links in the build tree gives it
# the layout it looks for:
#   <sysroot>/x86_64-w64-mingw32          -> /usr/x86_64-w64-mingw32
#   <sysroot>/lib/gcc/x86_64-w64-mingw32/N -> /usr/lib/gcc/x86_64-w64-mingw32/N-posix

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KESTREL_WINDOWS_TRIPLE x86_64-w64-windows-gnu)
set(KESTREL_MINGW_ROOT /usr/x86_64-w64-mingw32)
set(KESTREL_MINGW_GCC_ROOT /usr/lib/gcc/x86_64-w64-mingw32)

find_program(KESTREL_WINDOWS_CLANG NAMES clang-14 clang REQUIRED)
find_program(KESTREL_WINDOWS_CLANGXX NAMES clang++-14 clang++ REQUIRED)
set(CMAKE_C_COMPILER ${KESTREL_WINDOWS_CLANG})
set(CMAKE_CXX_COMPILER ${KESTREL_WINDOWS_CLANGXX})
set(CMAKE_ASM_COMPILER ${KESTREL_WINDOWS_CLANG})
foreach(language IN ITEMS C CXX ASM)
  set(CMAKE_${language}_COMPILER_TARGET ${KESTREL_WINDOWS_TRIPLE})
endforeach()

# The toolchain file is read again for every try_compile, each in its own
# directory: make the sysroot once, in the main build tree, and hand its
# path down.
if(NOT KESTREL_MINGW_SYSROOT)
  set(KESTREL_MINGW_SYSROOT ${CMAKE_BINARY_DIR}/mingw-sysroot)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KESTREL_MINGW_SYSROOT)

file(GLOB kestrel_gcc_directories LIST_DIRECTORIES true ${KESTREL_MINGW_GCC_ROOT}/*-posix)
list(SORT kestrel_gcc_directories COMPARE NATURAL)
list(POP_BACK kestrel_gcc_directories kestrel_gcc_directory)
if(NOT IS_DIRECTORY "${KESTREL_MINGW_ROOT}/include" OR NOT kestrel_gcc_directory)
  message(FATAL_ERROR "mingw-w64 is missing: install mingw-w64-x86-64-dev and "
                      "g++-mingw-w64-x86-64-posix (tools/build-windows.sh does)")
endif()
get_filename_component(kestrel_gcc_version ${kestrel_gcc_directory} NAME)
string(REGEX REPLACE "-posix$" "" kestrel_gcc_version ${kestrel_gcc_version})

function(kestrel_sysroot_link target link)
  if(NOT IS_SYMLINK ${link})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${target} ${link} SYMBOLIC)
  endif()
endfunction()
kestrel_sysroot_link(${KESTREL_MINGW_ROOT} ${KESTREL_MINGW_SYSROOT}/x86_64-w64-mingw32)
kestrel_sysroot_link(${kestrel_gcc_directory}
  ${KESTREL_MINGW_SYSROOT}/lib/gcc/x86_64-w64-mingw32/${kestrel_gcc_version})

set(CMAKE_SYSROOT ${KESTREL_MINGW_SYSROOT})
set(CMAKE_FIND_ROOT_PATH ${KESTREL_MINGW_SYSROOT}/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# lld, and programs that carry their C++ runtime and winpthreads (threads,
# clock_gettime) inside, so that they run with nothing but the system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -static -pthread")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-fuse-ld=lld")

# Debian installs wine64 outside the PATH.
find_program(KESTREL_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KESTREL_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTREL_WINE64})
endif()
