/* output.h: where page-display shows the display's memory. Built for the ATmega328P it is
 * board-output.c, which sends the memory over the serial port; built for a host, it is
 * png-output.c, which writes it as a PNG image. */
#ifndef OUTPUT_H
#define OUTPUT_H

#include <stdint.h>

enum { columns = 128, rows = 64 };

/* Shows the memory of rows / 8 pages of columns bytes, page after page: page p holds the
 * pixel rows 8p to 8p+7, one byte for each column, bit 0 the top row. Returns the status
 * for main to return. */
int showScreen(const uint8_t* memory);

#endif
