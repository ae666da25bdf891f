# What the companions need, looked for in whatever the machine has: a companion whose
# library is missing is left out, with a message that names the Debian package that brings
# it. Under CI=true, where everything is installed, leaving anything out is an error.

# Says that WHAT is left out and why; an error under CI=true, a status line otherwise.
function(fonttab_left_out what why)
  if("$ENV{CI}" STREQUAL "true")
    message(SEND_ERROR "${what} left out: ${why} (under CI=true nothing may be left out)")
  else()
    message(STATUS "${what} left out: ${why}")
  endif()
endfunction()

# fonttab_requires(COMPANION NAME DEBIAN PACKAGE <how>) looks for the library NAME that
# COMPANION needs, which the Debian package PACKAGE installs, in one of three ways:
#   PACKAGE <find_package arguments...>   find_package(), which gives its own targets;
#   PKG_CONFIG <module>                   pkg-config, giving PkgConfig::<MODULE> (upper case,
#                                         "-" as "_");
#   LIBRARY <name> HEADER <header>        a plain library and header, giving fonttab::<name>,
#                                         hidden, as find_package() is, by
#                                         CMAKE_DISABLE_FIND_PACKAGE_<name>.
# What is not found is added to FONTTAB_MISSING_<COMPANION> for fonttab_add_companion().
function(fonttab_requires companion name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "DEBIAN;PKG_CONFIG;LIBRARY;HEADER" "PACKAGE")
  set(found FALSE)
  if(arg_PACKAGE)
    list(GET arg_PACKAGE 0 package)
    find_package(${arg_PACKAGE} QUIET)
    set(found ${${package}_FOUND})
  elseif(arg_PKG_CONFIG)
    find_package(PkgConfig QUIET)
    if(NOT PKG_CONFIG_FOUND)
      set(name "pkg-config, which finds ${name},")
      set(arg_DEBIAN "pkg-config ${arg_DEBIAN}")
    else()
      string(MAKE_C_IDENTIFIER ${arg_PKG_CONFIG} prefix)
      string(TOUPPER ${prefix} prefix)
      pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${arg_PKG_CONFIG})
      set(found ${${prefix}_FOUND})
    endif()
  elseif(NOT CMAKE_DISABLE_FIND_PACKAGE_${arg_LIBRARY})
    find_library(FONTTAB_${arg_LIBRARY}_LIBRARY ${arg_LIBRARY})
    find_path(FONTTAB_${arg_LIBRARY}_INCLUDE_DIR ${arg_HEADER})
    if(FONTTAB_${arg_LIBRARY}_LIBRARY AND FONTTAB_${arg_LIBRARY}_INCLUDE_DIR)
      set(found TRUE)
      add_library(fonttab::${arg_LIBRARY} UNKNOWN IMPORTED)
      set_target_properties(fonttab::${arg_LIBRARY} PROPERTIES
        IMPORTED_LOCATION ${FONTTAB_${arg_LIBRARY}_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${FONTTAB_${arg_LIBRARY}_INCLUDE_DIR})
    endif()
  endif()
  if(NOT found)
    list(APPEND FONTTAB_MISSING_${companion} "${name} not found (Debian: ${arg_DEBIAN})")
    set(FONTTAB_MISSING_${companion} ${FONTTAB_MISSING_${companion}} PARENT_SCOPE)
  endif()
endfunction()

# Adds the companion COMPANION from the folder DIR when everything that it requires was
# found, and otherwise says what it lacks.
function(fonttab_add_companion companion dir)
  if(FONTTAB_MISSING_${companion})
    list(JOIN FONTTAB_MISSING_${companion} ", " why)
    fonttab_left_out(${companion} "${why}")
  else()
    add_subdirectory(${dir})
  endif()
endfunction()
