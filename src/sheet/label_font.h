// The font that the sheet's labels are drawn with.
#ifndef FONTTAB_LABEL_FONT_H
#define FONTTAB_LABEL_FONT_H

#include <cstdint>

// The table that fonttab makes from the sample font, fonts/basic-8.txt, at build time.
extern std::uint8_t basic_8[128][8];

#endif
