# SPDX-License-Identifier: Apache-2.0
# The optional parts: each is built where its dependencies are found and
# otherwise left out with one line that names what it needs and the option
# of tools/install-dependencies.sh that installs it.
#
#   cmake --preset default -DKESTREL_HIDE="CLI11;pybind11;gfortran;MPI"
#
# configures as on a machine without the dependencies named (any of CLI11,
# pybind11, gfortran, MPI, OpenMP, gcc, make, pkg-config, doxygen, python,
# or a Python module such as mpmath or matplotlib), which tests the build of
# a small installation.
set(KESTREL_HIDE "" CACHE STRING
    "Dependencies that configuring treats as absent (a list; see cmake/parts.cmake)")

# kestrel_hidden(DEPENDENCY VARIABLE): VARIABLE is true when DEPENDENCY is in KESTREL_HIDE.
function(kestrel_hidden dependency variable)
  if(dependency IN_LIST KESTREL_HIDE)
    set(${variable} TRUE PARENT_SCOPE)
  else()
    set(${variable} FALSE PARENT_SCOPE)
  endif()
endfunction()

# kestrel_skip(PART WHAT OPTION): the one line of a part left out.
function(kestrel_skip part what option)
  message(STATUS "kestrel: skipping ${part}: no ${what} (tools/install-dependencies.sh ${option})")
endfunction()

# kestrel_find_python_modules(VARIABLE MODULES...): VARIABLE is true when
# KESTREL_PYTHON imports every module and none is hidden.
function(kestrel_find_python_modules variable)
  foreach(module IN ITEMS python LISTS ARGN)
    kestrel_hidden(${module} hidden)
    if(hidden)
      set(${variable} FALSE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  list(JOIN ARGN ", " modules)
  execute_process(COMMAND ${KESTREL_PYTHON} -c "import ${modules}"
                  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  if(failed)
    set(${variable} FALSE PARENT_SCOPE)
  else()
    set(${variable} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Debian's interpreter, with its numpy, mpmath, pytest and matplotlib.
set(KESTREL_PYTHON /usr/bin/python3 CACHE FILEPATH
    "The Python of the checks and of the Python package's tests (Debian's, with its python3-* packages)")

# The command-line tool (and tools/quality, which runs the batteries on it).
kestrel_hidden(CLI11 hidden)
if(NOT WIN32 AND NOT hidden)
  find_package(CLI11 CONFIG QUIET)
  if(NOT CLI11_FOUND)
    find_path(KESTREL_CLI11_INCLUDE CLI/CLI.hpp)
    if(KESTREL_CLI11_INCLUDE)
      add_library(CLI11::CLI11 INTERFACE IMPORTED)
      target_include_directories(CLI11::CLI11 INTERFACE ${KESTREL_CLI11_INCLUDE})
    endif()
  endif()
endif()
if(TARGET CLI11::CLI11)
  set(KESTREL_WITH_CLI TRUE)
elseif(NOT WIN32)
  set(KESTREL_WITH_CLI FALSE)
  kestrel_skip("the command-line tool kestrel, its tests and the figures' check" "CLI11" --cli)
endif()

# The Python package (its tests, its page of the API reference): pybind11's
# headers, and the modules pip builds it with.
kestrel_hidden(pybind11 hidden)
if(NOT hidden AND NOT WIN32)
  find_path(KESTREL_PYBIND11_INCLUDE pybind11/pybind11.h)
endif()
kestrel_find_python_modules(KESTREL_WITH_PYTHON_PACKAGE numpy pytest setuptools wheel pip)
if(NOT KESTREL_PYBIND11_INCLUDE)
  set(KESTREL_WITH_PYTHON_PACKAGE FALSE)
endif()

# gcc and g++: the stream interface as their callers build it.
kestrel_hidden(gcc hidden)
if(NOT hidden AND NOT WIN32)
  find_program(KESTREL_GCC gcc)
  find_program(KESTREL_GXX g++)
endif()
if(KESTREL_GCC AND KESTREL_GXX)
  set(KESTREL_WITH_GNU TRUE)
else()
  set(KESTREL_WITH_GNU FALSE)
  if(NOT WIN32)
    kestrel_skip("the stream interface's tests built by gcc and g++, and the consumers by g++"
                 "gcc and g++" --gcc)
  endif()
endif()
