# SPDX-License-Identifier: Apache-2.0
# Install rules, the CMake package (install and build trees), kestrel.pc and
# the Debian package, all from project()'s name, version and description.
include(CMakePackageConfigHelpers)

set(KESTREL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kestrel)
set(KESTREL_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(KESTREL_LICENSE Apache-2.0)

# Installed under /usr (the package preset) the files take the system's
# places: the licence as Debian's copyright file, programs without a run
# path.  Under any other prefix the licence is LICENSE, and programs and the
# library find libkestrel through a run path relative to themselves, so the
# prefix can be anything and be moved.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(KESTREL_LICENSE_NAME copyright)
  configure_file(cmake/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
  set(KESTREL_LICENSE_SOURCE ${PROJECT_BINARY_DIR}/copyright)
else()
  set(KESTREL_LICENSE_NAME LICENSE)
  set(KESTREL_LICENSE_SOURCE ${PROJECT_SOURCE_DIR}/LICENSE)
  file(RELATIVE_PATH KESTREL_BIN_TO_LIB /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_RPATH "$ORIGIN/${KESTREL_BIN_TO_LIB}")
endif()
install(FILES ${KESTREL_LICENSE_SOURCE} DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME ${KESTREL_LICENSE_NAME})

install(TARGETS kestrel EXPORT kestrel-targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp")

# While the major version is 0, a minor version may break callers: the
# soname and find_package's compatibility follow major.minor.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(KESTREL_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  set(KESTREL_COMPATIBILITY SameMinorVersion)
else()
  set(KESTREL_SOVERSION ${PROJECT_VERSION_MAJOR})
  set(KESTREL_COMPATIBILITY SameMajorVersion)
endif()
set_target_properties(kestrel PROPERTIES VERSION ${PROJECT_VERSION}
                      SOVERSION ${KESTREL_SOVERSION})

write_basic_package_version_file(${PROJECT_BINARY_DIR}/kestrel-config-version.cmake
                                 COMPATIBILITY ${KESTREL_COMPATIBILITY})
# The package names its licence file: the installed one beside the
# installed package, the source tree's LICENSE beside the build tree's.
file(RELATIVE_PATH KESTREL_CONFIG_TO_LICENSE /${KESTREL_CMAKE_DIR}
     /${CMAKE_INSTALL_DOCDIR}/${KESTREL_LICENSE_NAME})
set(KESTREL_LICENSE_FILE "\${CMAKE_CURRENT_LIST_DIR}/${KESTREL_CONFIG_TO_LICENSE}")
configure_file(cmake/kestrel-config.cmake.in ${PROJECT_BINARY_DIR}/install/kestrel-config.cmake
               @ONLY)
set(KESTREL_LICENSE_FILE ${PROJECT_SOURCE_DIR}/LICENSE)
configure_file(cmake/kestrel-config.cmake.in ${PROJECT_BINARY_DIR}/kestrel-config.cmake
               @ONLY)
install(EXPORT kestrel-targets NAMESPACE kestrel:: DESTINATION ${KESTREL_CMAKE_DIR})
install(FILES ${PROJECT_BINARY_DIR}/install/kestrel-config.cmake
        ${PROJECT_BINARY_DIR}/kestrel-config-version.cmake DESTINATION ${KESTREL_CMAKE_DIR})
# The build tree is a package too: -Dkestrel_DIR=<build directory>.
export(EXPORT kestrel-targets NAMESPACE kestrel::
       FILE ${PROJECT_BINARY_DIR}/kestrel-targets.cmake)

# kestrel.pc names the prefix it is installed under (cmake --install --prefix
# included), so its prefix is filled in when it is installed.
set(KESTREL_PC_PREFIX @KESTREL_PC_PREFIX@)
configure_file(cmake/kestrel.pc.in ${PROJECT_BINARY_DIR}/kestrel.pc.in @ONLY)
install(CODE "
  set(KESTREL_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${PROJECT_BINARY_DIR}/kestrel.pc.in\" \"${PROJECT_BINARY_DIR}/kestrel.pc\" @ONLY)")
install(FILES ${PROJECT_BINARY_DIR}/kestrel.pc DESTINATION ${KESTREL_PKGCONFIG_DIR})

if(PROJECT_IS_TOP_LEVEL)
  set(CPACK_PACKAGE_NAME kestrel)
  set(CPACK_PACKAGE_VENDOR "kestrel developers")
  set(CPACK_PACKAGE_CONTACT "kestrel developers")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
  set(CPACK_PACKAGE_DESCRIPTION "${PROJECT_DESCRIPTION}: the shared library, \
its headers, its CMake package, its pkg-config file and the command-line tool. \
Licence: ${KESTREL_LICENSE} (${CMAKE_INSTALL_FULL_DOCDIR}/copyright).")
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_STRIP_FILES ON)
  # Installs under the configured prefix (the package preset's /usr), which
  # kestrel.pc then names.
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  include(CPack)
endif()
