// Where an imported description comes from, in the rest of its height line, which fonttab
// ignores: "14 from terminus-normal.otb at 14 px; Copyright (C) 2019 ...".
#ifndef FONTTAB_PROVENANCE_H
#define FONTTAB_PROVENANCE_H

#include <string>
#include <string_view>

#include "glyph_bitmap.h"

namespace fonttab {

// The longest height line that fonttab reads as one line, without its line feed: its line
// reader takes 127 bytes at a time, line feed included.
inline constexpr std::size_t heightLineBytes = 126;

// The last component of path, as the height line names a font: "6x13.pcf.gz" of
// "/usr/share/fonts/X11/misc/6x13.pcf.gz/".
std::string_view fileNameOf(std::string_view path);

// What the height line of font's description holds after the height and a space: "from"
// and fontName where it is not empty, "at N px" where the font knows its size, then each of
// its notices after "; ", each once. Control bytes, C1 controls and bytes of no UTF-8
// character are left out, and a run of them and blanks is one space; the text is cut at a
// character, with "...", so that the whole line is at most heightLineBytes. Empty for a
// font without a source.
std::string heightNote(const BitmapFont& font, std::string_view fontName);

} // namespace fonttab

#endif
