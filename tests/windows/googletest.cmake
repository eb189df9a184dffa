# SPDX-License-Identifier: Apache-2.0
# googletest for the Windows target, built from Debian's sources (package
# googletest): the host's libgtest is a Linux library.
set(KESTREL_GOOGLETEST_SOURCE /usr/src/googletest/googletest CACHE PATH
    "googletest sources, built for the target")
if(NOT EXISTS ${KESTREL_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "no googletest sources in ${KESTREL_GOOGLETEST_SOURCE}: "
                      "install the package googletest (tools/build-windows.sh does)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KESTREL_GOOGLETEST_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/googletest
                 EXCLUDE_FROM_ALL SYSTEM)
foreach(library IN ITEMS gtest gtest_main)
  if(NOT TARGET GTest::${library})
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()
