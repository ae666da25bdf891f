// The shared libraries that only some inputs need, loaded the first time that one does, so
// that an import of a font table or a BDF font, and --help, start as a program that links
// libc alone does. Each library's functions are those of library_functions.h, which the
// import calls by their own names.
#ifndef FONTTAB_LIBRARIES_H
#define FONTTAB_LIBRARIES_H

#include "diagnostic.h"

namespace fonttab {

enum class Library {
    none,      // a format that needs none
    zlib,      // gzip-compressed input
    freetype,  // the fonts that FreeType reads
    unistring, // --list, which asks which characters a terminal shows
    png,       // PNG glyph sheets
};

// Loads library, the first time it is asked for, with every function of it that the import
// calls; true at once for Library::none and a library already loaded. False, with failure
// naming the library and the loader's reason, when it or one of those functions is missing.
bool loadLibrary(Library library, Diagnostic& failure);

} // namespace fonttab

#endif
