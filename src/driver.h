// Command-line driver: converts each file named on the command line in turn.
#ifndef FONTTAB_DRIVER_H
#define FONTTAB_DRIVER_H

namespace fonttab {

class Output;

// Opens fileName and converts it to out; false when it cannot be opened or read, holds a
// malformed line, or its table could not be written to out's text stream.
bool makeFontFromFile(Output& out, const char* fileName);
// The same, on standardOutput().
bool makeFontFromFile(const char* fileName);

} // namespace fonttab

#endif
