# fonttab_table(OUTPUT FONT [FONTTAB PROGRAM])
#
# Adds a build rule that converts the font description FONT into the font table OUTPUT.
# The table is written to OUTPUT.tmp and moved into place only when fonttab succeeds, so a
# failed conversion leaves no OUTPUT behind that the build would take as up to date.
# PROGRAM is the fonttab to run: a target name or a path; the default is the target
# fonttab, else the fonttab found on the PATH.
function(fonttab_table output font)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "FONTTAB" "")
  if(NOT arg_FONTTAB)
    if(TARGET fonttab)
      set(arg_FONTTAB fonttab)
    else()
      find_program(arg_FONTTAB fonttab REQUIRED)
    endif()
  endif()
  if(TARGET ${arg_FONTTAB})
    set(program $<TARGET_FILE:${arg_FONTTAB}>)
    set(depends ${arg_FONTTAB})
  else()
    set(program ${arg_FONTTAB})
    set(depends)
  endif()
  get_filename_component(font ${font} ABSOLUTE)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E remove -f ${output}.tmp
    COMMAND ${program} ${font} > ${output}.tmp
    COMMAND ${CMAKE_COMMAND} -E rename ${output}.tmp ${output}
    DEPENDS ${font} ${depends}
    COMMENT "Converting ${font} to a font table"
    VERBATIM)
endfunction()
