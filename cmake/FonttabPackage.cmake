# The Debian package that `cpack -G DEB` makes in the build directory: the programs, their
# manual pages, the CMake package and the build rules under /usr, with the copyright file
# and the changelog under /usr/share/doc/fonttab, and dependencies read from the programs
# by dpkg-shlibdeps (debian/dependencies.cmake), with those of the libraries that
# fonttab-import loads when an input needs one. A native package: its version is the
# project's.
set(FONTTAB_PACKAGE_MAINTAINER "fonttab developers <fonttab@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fonttab)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bitmap font tables for firmware from plain text")
# The summary is the synopsis, this the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "fonttab converts a font description, a text file in which each glyph is drawn
with # and . in rows of seven pixels, into the C source of a table of 128
entries, one byte a pixel row, for a program that draws text on a small
display. fonttab-import makes descriptions from BDF, PCF, PSF and other
bitmap fonts, fonttab-sheet draws one as a PNG, and fonttab-edit edits one in
a web browser. Build rules for make and CMake convert descriptions at build
time, also for firmware built with a cross compiler.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FONTTAB_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(programs)
foreach(program fonttab fonttab-import fonttab-sheet fonttab-edit fonttab-import-libraries)
  if(TARGET ${program})
    list(APPEND programs $<TARGET_FILE:${program}>)
  endif()
endforeach()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/debian/dependencies.cmake
     CONTENT "set(FONTTAB_PACKAGE_PROGRAMS \"${programs}\")
set(FONTTAB_PACKAGE_WORK ${PROJECT_BINARY_DIR}/debian/shlibdeps)
include(${CMAKE_CURRENT_LIST_DIR}/debian/dependencies.cmake)
")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/debian/dependencies.cmake)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/directory_modes.cmake)

# The changelog's one entry carries this version's date, in the form that Debian's
# changelogs use ("Thu, 24 Dec 2026 00:00:00 +0000"); the weekday by Sakamoto's rule.
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-0?([0-9]+)-0?([0-9]+)$" date_ok ${FONTTAB_DATE})
if(NOT date_ok)
  message(FATAL_ERROR "FONTTAB_DATE ${FONTTAB_DATE} is not YYYY-MM-DD")
endif()
set(year ${CMAKE_MATCH_1})
set(month ${CMAKE_MATCH_2})
set(day ${CMAKE_MATCH_3})
set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
set(weekdays Sun Mon Tue Wed Thu Fri Sat)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
math(EXPR index "${month} - 1")
list(GET month_offsets ${index} offset)
list(GET months ${index} month_name)
set(y ${year})
if(month LESS 3)
  math(EXPR y "${y} - 1")
endif()
math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
list(GET weekdays ${weekday} weekday_name)
if(day LESS 10)
  set(day 0${day})
endif()
set(changelog_date "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000")

set(changelog ${PROJECT_BINARY_DIR}/debian/changelog)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${changelog} @ONLY)
add_custom_command(OUTPUT ${changelog}.gz
                   COMMAND ${FONTTAB_GZIP} -9nc ${changelog} > ${changelog}.gz
                   DEPENDS ${changelog}
                   VERBATIM)
add_custom_target(debian-changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${changelog}.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
