// A whole input read into memory, with the bound that every input of the import keeps.
#ifndef FONTTAB_WHOLE_INPUT_H
#define FONTTAB_WHOLE_INPUT_H

#include <cstddef>
#include <cstdio>
#include <string>

#include "diagnostic.h"

namespace fonttab {

// The most that an input may hold, before and after un-gzipping: far above any bitmap font,
// and a bound for a stream that never ends or a compressed file that expands without end.
inline constexpr std::size_t maxInputBytes = std::size_t{64} << 20;

// What a message says of an input beyond maxInputBytes: "more than 64 MiB, which is no
// bitmap font".
std::string tooLargeText();

// Reads f to its end into bytes, which grow only by what was read; false, with failure
// holding the system's reason, after a read error or beyond maxInputBytes.
bool readWholeInput(std::FILE* f, std::string& bytes, Diagnostic& failure);

} // namespace fonttab

#endif
