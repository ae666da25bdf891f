/* page-display: draws lines of text with the sample font into the memory of a 128 by 64
 * monochrome display as a page-addressed controller holds it, then shows that memory
 * (output.h): built for the ATmega328P, over its serial port; built for a host, as a PNG
 * image on standard output. */
#include <stdint.h>

#include "output.h"

#ifdef __AVR__
#include <avr/pgmspace.h>
#else
/* On a host the table is an ordinary array, which the same code reads. */
#define pgm_read_byte(address) (*(const uint8_t*)(address))
#endif

/* uint8_t basic_8[128][8], made by fonttab; const PROGMEM, in flash, on the board. */
#include "basic_8.inc"

enum { height = sizeof basic_8[0], width = 7 };

/* Page p holds the pixel rows 8p to 8p+7, one byte for each column, bit 0 the top row. */
static uint8_t screen[rows / 8][columns];

/* Draws text with its top left pixel at column x and row y, anywhere: a glyph's row byte
 * has its leftmost pixel in bit 0, and each set bit becomes one bit of a column's byte in
 * the page that holds the row. What falls off the screen is left out. */
static void drawText(int16_t x, int16_t y, const char* text) {
    for (; *text != '\0'; text++, x += width) {
        uint8_t c = (uint8_t)*text < 128 ? (uint8_t)*text : '?';
        for (int16_t row = y; row < y + height; row++) {
            uint8_t bits = row >= 0 && row < rows ? pgm_read_byte(&basic_8[c][row - y]) : 0;
            for (int16_t column = x; bits != 0; column++, bits >>= 1)
                if ((bits & 1) && column >= 0 && column < columns)
                    screen[row / 8][column] |= 1 << row % 8;
        }
    }
}

int main(void) {
    /* Cut off at the top; on a page's first row; across two pages at an odd row; cut off
     * on the left; cut off on the right and at the bottom. */
    drawText(80, -4, "y=-4");
    drawText(0, 8, "y=8: page 1");
    drawText(9, 21, "y=21: pages 2, 3");
    drawText(-4, 38, "x=-4, cut off");
    drawText(88, 59, "cut off");
    return showScreen(&screen[0][0]);
}
