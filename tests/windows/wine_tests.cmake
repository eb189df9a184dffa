# SPDX-License-Identifier: Apache-2.0
# Included from tests/CMakeLists.txt when the build is kestrel.dll for 64-bit
# Windows (cmake/windows-x86_64.cmake).  The per-variant test executables are
# the same as on Linux, with three Windows parts: the test allocator over
# _aligned_malloc, the assembly probe for a Windows x64 caller, and the POSIX
# calls the tests make.  Beside them, the checks of the DLL itself.  Every
# program runs under wine64, in a Wine prefix of the build tree.

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "the Windows tests run under wine64: install the package wine64")
endif()
set(KESTREL_WINDOWS_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/windows)
find_program(KESTREL_LLVM_READOBJ NAMES llvm-readobj-14 llvm-readobj REQUIRED)
find_program(KESTREL_LLVM_NM NAMES llvm-nm-14 llvm-nm REQUIRED)
get_filename_component(kestrel_wine_directory ${CMAKE_CROSSCOMPILING_EMULATOR} DIRECTORY)
find_program(KESTREL_WINESERVER NAMES wineserver64 wineserver
             PATHS ${kestrel_wine_directory} NO_DEFAULT_PATH)

# Random123's headers (librandom123-dev, the philox oracle), which are
# header-only, from the host: a directory of the build tree holding only a
# link to them, so that no other host header reaches the Windows build.
set(KESTREL_RANDOM123_INCLUDE ${CMAKE_BINARY_DIR}/random123-include)
if(EXISTS /usr/include/Random123 AND NOT EXISTS ${KESTREL_RANDOM123_INCLUDE}/Random123)
  file(MAKE_DIRECTORY ${KESTREL_RANDOM123_INCLUDE})
  file(CREATE_LINK /usr/include/Random123 ${KESTREL_RANDOM123_INCLUDE}/Random123 SYMBOLIC)
endif()

# The per-variant executables, adapted.  They link the library's objects
# directly, so their declarations are not dllimport.
foreach(variant IN LISTS KESTREL_VARIANTS)
  foreach(target kestrel_tests_${variant} kestrel_statistics_${variant}
          kestrel_erfinv_exhaustive_${variant})
    if(TARGET ${target})
      target_compile_definitions(${target} PRIVATE KESTREL_STATIC)
      target_include_directories(${target} BEFORE PRIVATE ${KESTREL_WINDOWS_TESTS}/posix)
      target_include_directories(${target} SYSTEM PRIVATE ${KESTREL_RANDOM123_INCLUDE})
      target_sources(${target} PRIVATE ${KESTREL_WINDOWS_TESTS}/posix/posix.cpp)
    endif()
  endforeach()
  get_target_property(sources kestrel_tests_${variant} SOURCES)
  list(TRANSFORM sources REPLACE "^support/regcall_probe\\.S$" "windows/regcall_probe.S")
  set_property(TARGET kestrel_tests_${variant} PROPERTY SOURCES ${sources})
endforeach()

# kestrel.dll as a program linked with kestrel.lib sees it.
add_executable(kestrel_windows_library_test windows/library_test.cpp)
target_include_directories(kestrel_windows_library_test PRIVATE .)
target_link_libraries(kestrel_windows_library_test PRIVATE kestrel GTest::gtest
                      GTest::gtest_main Threads::Threads)
add_test(NAME windows_library COMMAND kestrel_windows_library_test)

# drand48 with a 32-bit long; the state as loaded in a program of its own.
add_executable(kestrel_windows_drand48_test windows/drand48_test.cpp)
target_link_libraries(kestrel_windows_drand48_test PRIVATE kestrel GTest::gtest
                      GTest::gtest_main)
add_test(NAME windows_drand48 COMMAND kestrel_windows_drand48_test)
add_executable(kestrel_windows_drand48_fresh_test windows/drand48_fresh_test.cpp)
target_link_libraries(kestrel_windows_drand48_fresh_test PRIVATE kestrel)
add_test(NAME windows_drand48_fresh COMMAND kestrel_windows_drand48_fresh_test)

# kestrel.dll through LoadLibrary and GetProcAddress alone: not linked with it.
add_executable(kestrel_windows_dll_test windows/dll_test.cpp windows/regcall_probe.S)
target_include_directories(kestrel_windows_dll_test PRIVATE . ../include)
target_compile_options(kestrel_windows_dll_test PRIVATE ${KESTREL_BASELINE_FLAGS} -Wno-psabi)
target_link_libraries(kestrel_windows_dll_test PRIVATE GTest::gtest GTest::gtest_main
                      Threads::Threads)
add_dependencies(kestrel_windows_dll_test kestrel)
add_test(NAME windows_dll COMMAND kestrel_windows_dll_test)

# The README's calling example, linked with kestrel.lib.
add_test(NAME windows_hello COMMAND kestrel_hello)
set_tests_properties(windows_hello PROPERTIES PASS_REGULAR_EXPRESSION "status -2")

# The stream interface and the C++ wrapper as Windows callers build them:
# the tests of the stream interface (the known answers of every kind and
# variant, refused calls, KESTREL_VARIANT, seeding) and of the C++ wrapper
# by clang++ and by MinGW's g++; the variant check and the C example by
# MinGW's gcc, the C++ example by MinGW's g++; each linked with kestrel.lib
# and run against kestrel.dll.
# Every test file of tests/stream/, so that a new one runs here too.
file(GLOB kestrel_stream_test_sources CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/stream/*_test.cpp)
add_executable(kestrel_windows_stream_test ${kestrel_stream_test_sources}
               ${KESTREL_WINDOWS_TESTS}/posix/posix.cpp)
target_include_directories(kestrel_windows_stream_test BEFORE PRIVATE ${KESTREL_WINDOWS_TESTS}/posix)
# MinGW's libstdc++ keeps its thread_local variables (std::call_once's, which
# std::async uses) in emulated TLS, which clang must then use too.
target_compile_options(kestrel_windows_stream_test PRIVATE -femulated-tls)
target_include_directories(kestrel_windows_stream_test SYSTEM PRIVATE ${KESTREL_RANDOM123_INCLUDE})
target_link_libraries(kestrel_windows_stream_test PRIVATE kestrel GTest::gtest GTest::gtest_main
                      Threads::Threads)
add_test(NAME windows_stream_clang COMMAND kestrel_windows_stream_test)

find_program(KESTREL_MINGW_GCC NAMES x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-gcc REQUIRED)
find_program(KESTREL_MINGW_GXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++ REQUIRED)
# kestrel_mingw_program(NAME COMPILER SOURCES FLAGS...): NAME.exe built by
# MinGW's COMPILER against kestrel.lib, statically linked with its runtime.
function(kestrel_mingw_program name compiler sources)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}.exe)
  add_custom_command(OUTPUT ${output}
    COMMAND ${compiler} -O2 -Wall -Wextra -Werror -I${PROJECT_SOURCE_DIR}/include ${sources}
            -o ${output} ${ARGN} $<TARGET_LINKER_FILE:kestrel> -static
    DEPENDS ${sources} kestrel ${PROJECT_SOURCE_DIR}/include/kestrel_stream.h
            ${PROJECT_SOURCE_DIR}/include/kestrel_codes.h ${PROJECT_SOURCE_DIR}/include/kestrel.hpp
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${name}_program ALL DEPENDS ${output})
  set(${name}_program ${output} PARENT_SCOPE)
endfunction()
# googletest compiled by the same g++, from its sources.
kestrel_mingw_program(kestrel_windows_stream_test_gxx ${KESTREL_MINGW_GXX}
  "${kestrel_stream_test_sources};${KESTREL_WINDOWS_TESTS}/posix/posix.cpp;${KESTREL_GOOGLETEST_SOURCE}/src/gtest-all.cc;${KESTREL_GOOGLETEST_SOURCE}/src/gtest_main.cc"
  -std=c++17 -I${KESTREL_WINDOWS_TESTS}/posix -isystem ${KESTREL_GOOGLETEST_SOURCE}/include
  -isystem ${KESTREL_GOOGLETEST_SOURCE} -isystem ${KESTREL_RANDOM123_INCLUDE} -pthread)
kestrel_mingw_program(kestrel_windows_variant_gcc ${KESTREL_MINGW_GCC}
  ${CMAKE_CURRENT_SOURCE_DIR}/stream/auto_variant.c -std=c89 -pedantic)
kestrel_mingw_program(kestrel_windows_stream_fill_gcc ${KESTREL_MINGW_GCC}
  ${PROJECT_SOURCE_DIR}/examples/stream_fill.c -std=c99)
kestrel_mingw_program(kestrel_windows_stream_wrapper_gxx ${KESTREL_MINGW_GXX}
  ${PROJECT_SOURCE_DIR}/examples/stream_wrapper.cpp -std=c++17)
add_test(NAME windows_stream_gxx COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR}
         ${kestrel_windows_stream_test_gxx_program})
add_test(NAME windows_stream_auto_variant_gcc COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR}
         ${kestrel_windows_variant_gcc_program} --check)
add_test(NAME windows_example_stream_fill_gcc COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR}
         ${kestrel_windows_stream_fill_gcc_program})
add_test(NAME windows_example_stream_wrapper_gxx COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR}
         ${kestrel_windows_stream_wrapper_gxx_program})

# The export and import tables, the per-variant namespaces of the COFF
# objects, and the header as Windows callers compile it.
add_test(NAME windows_exports COMMAND ${KESTREL_WINDOWS_TESTS}/check_exports.sh
         ${KESTREL_LLVM_READOBJ} $<TARGET_FILE:kestrel>
         ${CMAKE_CURRENT_SOURCE_DIR}/expected_exports.txt)
add_test(NAME windows_confinement COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_confinement.sh
         ${KESTREL_LLVM_NM} "$<TARGET_OBJECTS:kestrel_sse2>"
         "$<TARGET_OBJECTS:kestrel_archavx2>" "$<TARGET_OBJECTS:kestrel_archavx512>")
foreach(variant IN LISTS KESTREL_VARIANTS)
  set(flags ${KESTREL_FLAGS_${variant}})
  set(suffix _${variant})
  add_library(kestrel_windows_header_c${suffix} OBJECT header_test.c)
  target_link_libraries(kestrel_windows_header_c${suffix} PRIVATE kestrel)
  target_compile_options(kestrel_windows_header_c${suffix} PRIVATE ${flags} -std=c11 -Wall
                         -Wextra -pedantic -Werror -Wno-psabi)
  add_library(kestrel_windows_header_cxx${suffix} OBJECT header_test.cpp)
  target_link_libraries(kestrel_windows_header_cxx${suffix} PRIVATE kestrel)
  target_compile_options(kestrel_windows_header_cxx${suffix} PRIVATE ${flags} -Wall -Wextra
                         -pedantic -Werror -Wno-psabi)
endforeach()
add_test(NAME windows_header_guards COMMAND ${KESTREL_WINDOWS_TESTS}/check_header_guards.sh
         "${CMAKE_C_COMPILER} --target=${CMAKE_C_COMPILER_TARGET} --sysroot=${CMAKE_SYSROOT}"
         ${PROJECT_SOURCE_DIR}/include)

# The Wine prefix: made once before the programs run (wineboot, a few
# seconds), its wineserver stopped after them.  The programs find kestrel.dll
# through WINEPATH.
set(KESTREL_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
get_property(kestrel_wine_tests DIRECTORY PROPERTY TESTS)
list(REMOVE_ITEM kestrel_wine_tests windows_exports windows_confinement windows_header_guards)
add_test(NAME wine_prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
add_test(NAME wine_stop COMMAND sh -c "\"$0\" -k 2> /dev/null; exit 0" ${KESTREL_WINESERVER})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)
set_tests_properties(${kestrel_wine_tests} PROPERTIES FIXTURES_REQUIRED wine)
set_tests_properties(${kestrel_wine_tests} wine_prefix wine_stop PROPERTIES ENVIRONMENT
  "WINEPREFIX=${KESTREL_WINE_PREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;WINEPATH=${CMAKE_BINARY_DIR}")
