# Writes OUTPUT, a C++ source that defines fonttab::pageAssets with the bytes of each file
# of INPUTS (a list), named by its file name.
#   cmake -DOUTPUT=assets.cpp "-DINPUTS=page.html;page.css" -P embed_assets.cmake
set(text "// Made by embed_assets.cmake from the page's files.\n#include \"edit/edit_assets.h\"\n\n")
string(APPEND text "namespace fonttab {\n\nnamespace {\n")
set(table "")
set(index 0)
foreach(input ${INPUTS})
  get_filename_component(name ${input} NAME)
  file(READ ${input} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Lines of 16 bytes keep the source readable for a compiler's messages.
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
  string(APPEND text "const unsigned char asset${index}[] = {\n${bytes}};\n")
  string(APPEND table "    {\"${name}\", asset${index}, sizeof asset${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND text "} // namespace\n\nconst PageAsset pageAssets[] = {\n${table}};\n")
string(APPEND text "const std::size_t pageAssetCount = ${index};\n\n} // namespace fonttab\n")
# Rewritten only when changed, so that a build after an unrelated change compiles nothing.
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${text}" @ONLY)
