# Read by cpack (CPACK_PROJECT_CONFIG_FILE): the package's Depends, as dpkg-shlibdeps reads
# them off the programs of FONTTAB_PACKAGE_PROGRAMS and off fonttab-import-libraries, which
# stands for the libraries that fonttab-import loads only when an input needs one and that
# no program's dynamic section names. dpkg-shlibdeps wants a debian/control beside it, in
# FONTTAB_PACKAGE_WORK.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(dir ${FONTTAB_PACKAGE_WORK})
  file(MAKE_DIRECTORY ${dir}/debian)
  file(WRITE ${dir}/debian/control "Source: fonttab\n\nPackage: fonttab\nArchitecture: any\n")
  execute_process(COMMAND dpkg-shlibdeps -O ${FONTTAB_PACKAGE_PROGRAMS}
                  WORKING_DIRECTORY ${dir}
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT output MATCHES "shlibs:Depends=([^\n]*)")
    message(FATAL_ERROR "dpkg-shlibdeps failed: ${errors}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
