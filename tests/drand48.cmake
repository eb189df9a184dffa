# SPDX-License-Identifier: Apache-2.0
# Tests of the drand48 family.  Included from tests/CMakeLists.txt; needs the
# `kestrel` shared library target and enable_testing().
#
# The test programs must link libkestrel dynamically and ahead of libc, since
# glibc defines the same names; each one checks that its calls bind into
# libkestrel and fails otherwise.

if(NOT TARGET GTest::gtest)
  find_package(GTest REQUIRED)
endif()

add_executable(drand48_test ${CMAKE_CURRENT_LIST_DIR}/drand48_test.cpp)
target_link_libraries(drand48_test PRIVATE kestrel GTest::gtest GTest::gtest_main
                      ${CMAKE_DL_LIBS})
add_test(NAME drand48_test COMMAND drand48_test)

# Its own process, so that its first drand48() sees the state as loaded.
add_executable(drand48_fresh_test ${CMAKE_CURRENT_LIST_DIR}/drand48_fresh_test.cpp)
target_link_libraries(drand48_fresh_test PRIVATE kestrel ${CMAKE_DL_LIBS})
add_test(NAME drand48_fresh_test COMMAND drand48_fresh_test)

# Compile-only: kestrel_drand48.h next to <stdlib.h>, in both orders, as C11
# and as C++17, warning-free.
foreach(order IN ITEMS stdlib_first kestrel_first)
  add_library(drand48_header_c_${order} OBJECT
              ${CMAKE_CURRENT_LIST_DIR}/drand48_header_test.c)
  set_target_properties(drand48_header_c_${order} PROPERTIES
    C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
  add_library(drand48_header_cxx_${order} OBJECT
              ${CMAKE_CURRENT_LIST_DIR}/drand48_header_test.cpp)
  set_target_properties(drand48_header_cxx_${order} PROPERTIES
    CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
  foreach(lang IN ITEMS c cxx)
    set(target drand48_header_${lang}_${order})
    target_link_libraries(${target} PRIVATE kestrel)  # for its include dir
    target_compile_options(${target} PRIVATE -Wall -Wextra -pedantic -Werror)
    if(order STREQUAL "kestrel_first")
      target_compile_definitions(${target} PRIVATE KESTREL_HEADER_FIRST)
    endif()
  endforeach()
endforeach()
