/* avr-banner: prints BANNER_TEXT in large letters, one "#" for each set pixel of the sample
 * font, over the ATmega328P's serial port (BAUD, 8 data bits, no parity, 1 stop bit), then
 * stops. Each row ends in a line feed, as the host banner's do. */
#include <stdint.h>

#include <avr/pgmspace.h>

#include "board.h"

/* Defined in font.c; in flash, so every byte is read with pgm_read_byte. */
extern const PROGMEM uint8_t basic_8[128][8];

static const char text[] PROGMEM = BANNER_TEXT;

enum { height = sizeof basic_8[0], width = 7 };

/* Sends one pixel row of the text, without trailing blanks. */
static void putRow(uint8_t row) {
    uint8_t blanks = 0;
    for (const char* p = text; pgm_read_byte(p) != '\0'; p++) {
        uint8_t c = pgm_read_byte(p);
        uint8_t bits = pgm_read_byte(&basic_8[c < 128 ? c : '?'][row]);
        /* The leftmost pixel of a row is bit 0. */
        for (uint8_t x = 0; x < width; x++) {
            if (bits >> x & 1) {
                for (; blanks > 0; blanks--)
                    serialPut(' ');
                serialPut('#');
            } else {
                blanks++;
            }
        }
    }
    serialPut('\n');
}

int main(void) {
    serialStart();
    for (uint8_t row = 0; row < height; row++)
        putRow(row);
    stop();
    return 0;
}
