// The labels' font: the table that this build's fonttab makes of the sample font at build
// time, basic_8.inc in the build tree, compiled in here.
#include "label_font.h"

#include <cstdint>

#include "basic_8.inc"
