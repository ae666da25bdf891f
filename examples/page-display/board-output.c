/* board-output.c: page-display's output on the ATmega328P: the display's memory over the
 * serial port, page by page, in lowercase hexadecimal, 32 bytes to a line; then the board
 * stops. */
#include "output.h"

#include "board.h"

static void putHex(uint8_t byte) {
    static const char digits[] = "0123456789abcdef";
    serialPut(digits[byte >> 4]);
    serialPut(digits[byte & 15]);
}

int showScreen(const uint8_t* memory) {
    serialStart();
    for (uint16_t i = 0; i < rows / 8 * columns; i++) {
        putHex(memory[i]);
        if (i % 32 == 31)
            serialPut('\n');
    }
    stop();
    return 0;
}
