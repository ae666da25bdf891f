// The sample font's table, made by the fonttab of this build and compiled in here; it is a
// target of its own because fonttab itself is built from the library that uses it.
#include "label_font.h"

#include <cstdint>

#include "basic_8.inc"
