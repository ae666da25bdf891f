// gzip-compressed bytes un-gzipped through zlib, within the bound of an input.
#ifndef FONTTAB_GZIP_INPUT_H
#define FONTTAB_GZIP_INPUT_H

#include <string>
#include <string_view>

#include "diagnostic.h"

namespace fonttab {

// Whether bytes begin with the gzip magic number.
bool looksLikeGzip(std::string_view bytes);

// The data of the gzip members that bytes hold, one after the other, into out; false,
// with failure naming the byte offset in bytes, for a corrupt, cut or oversized stream
// (beyond maxInputBytes, in or out).
bool gunzip(std::string_view bytes, std::string& out, Diagnostic& failure);

} // namespace fonttab

#endif
