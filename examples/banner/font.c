/* The sample font's table, made by fonttab when the example is built. */
#include <stdint.h>

#include "basic_8.inc"
