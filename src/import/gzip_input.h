// A whole input read into memory, and gzip-compressed bytes un-gzipped through zlib.
#ifndef FONTTAB_GZIP_INPUT_H
#define FONTTAB_GZIP_INPUT_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "diagnostic.h"

namespace fonttab {

// The most that an input may hold, before and after un-gzipping: far above any bitmap font,
// and a bound for a stream that never ends or a compressed file that expands without end.
inline constexpr std::size_t maxInputBytes = std::size_t{64} << 20;

// Reads f to its end into bytes, which grow only by what was read; false, with failure
// holding the system's reason, after a read error or beyond maxInputBytes.
bool readWholeInput(std::FILE* f, std::string& bytes, Diagnostic& failure);

// Whether bytes begin with the gzip magic number.
bool looksLikeGzip(std::string_view bytes);

// The data of the gzip members that bytes hold, one after the other, into out; false,
// with failure naming the byte offset in bytes, for a corrupt, cut or oversized stream.
bool gunzip(std::string_view bytes, std::string& out, Diagnostic& failure);

} // namespace fonttab

#endif
