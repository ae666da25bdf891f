// Command-line driver: converts each file named on the command line in turn.
#ifndef FONTTAB_DRIVER_H
#define FONTTAB_DRIVER_H

namespace fonttab {

// Opens fileName and converts it; false when it cannot be opened or read, holds a malformed
// line, or its table could not be written to standard output.
bool makeFontFromFile(const char* fileName);

} // namespace fonttab

#endif
