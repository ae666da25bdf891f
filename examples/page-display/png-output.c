/* png-output.c: page-display's output on a host: the display's memory as a PNG image on
 * standard output, each pixel a square of 4 by 4, lit white on black. The encoder is the
 * least that PNG asks for: a 1-bit grey image in one IDAT chunk, whose zlib stream holds
 * the rows uncompressed, in stored deflate blocks. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "output.h"

enum {
    scale = 4,
    width = columns * scale,
    height = rows * scale,
    rowBytes = 1 + width / 8, /* a row's filter type, none, then its pixels, 8 a byte */
    storedBlock = 65535       /* the most bytes that one stored deflate block holds */
};

static uint8_t image[height * rowBytes];

/* The signature, IHDR, IDAT with the zlib stream of the image, each stored block with its
 * 5 bytes of header, and IEND. */
static uint8_t
    png[8 + 12 + 13 + 12 + 2 + 5 * (sizeof image / storedBlock + 1) + sizeof image + 4 + 12];

static uint32_t crc32(const uint8_t* bytes, size_t n) {
    uint32_t crc = 0xffffffff;
    while (n-- > 0) {
        crc ^= *bytes++;
        for (int bit = 0; bit < 8; bit++)
            crc = crc >> 1 ^ (0xedb88320 & -(crc & 1));
    }
    return ~crc;
}

static uint32_t adler32(const uint8_t* bytes, size_t n) {
    uint32_t a = 1, b = 0;
    while (n-- > 0) {
        a = (a + *bytes++) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

static uint8_t* put32(uint8_t* at, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        *at++ = (uint8_t)(value >> shift);
    return at;
}

/* Writes the length, the type and the CRC of the chunk at at around its n bytes of data,
 * which are already in place after the first 8; returns where the next chunk begins. */
static uint8_t* chunk(uint8_t* at, const char type[4], size_t n) {
    put32(at, (uint32_t)n);
    memcpy(at + 4, type, 4);
    return put32(at + 8 + n, crc32(at + 4, n + 4));
}

int showScreen(const uint8_t* memory) {
    if (isatty(STDOUT_FILENO)) {
        fputs("page-display: standard output is a terminal; redirect it to a .png file\n", stderr);
        return 1;
    }
    for (int y = 0; y < height; y++) {
        uint8_t* row = &image[y * rowBytes];
        row[0] = 0;
        for (int x = 0; x < width; x += 8) {
            uint8_t bits = 0; /* PNG's leftmost pixel is the high bit */
            for (int k = 0; k < 8; k++)
                bits |= (memory[y / scale / 8 * columns + (x + k) / scale] >> (y / scale % 8) & 1)
                        << (7 - k);
            row[1 + x / 8] = bits;
        }
    }

    uint8_t* at = png + 8;
    memcpy(png, "\x89PNG\r\n\x1a\n", 8);
    uint8_t* data = put32(put32(at + 8, width), height);
    memcpy(data, "\x01\x00\x00\x00\x00", 5); /* bit depth 1, grey, deflate, filters, no interlace */
    at = chunk(at, "IHDR", 13);

    data = at + 8;
    *data++ = 0x78; /* deflate, a 32 KiB window */
    *data++ = 0x01; /* no dictionary; the two bytes a multiple of 31 */
    for (size_t done = 0; done < sizeof image;) {
        size_t n = sizeof image - done < storedBlock ? sizeof image - done : storedBlock;
        *data++ = done + n == sizeof image; /* the last block, stored */
        uint8_t length[4] = {(uint8_t)n, (uint8_t)(n >> 8), (uint8_t)~n, (uint8_t)(~n >> 8)};
        memcpy(data, length, 4);
        memcpy(data + 4, image + done, n);
        data += 4 + n;
        done += n;
    }
    data = put32(data, adler32(image, sizeof image));
    at = chunk(at, "IDAT", (size_t)(data - (at + 8)));
    at = chunk(at, "IEND", 0);

    size_t size = (size_t)(at - png);
    if (fwrite(png, 1, size, stdout) != size || fflush(stdout) != 0) {
        perror("page-display: standard output");
        return 1;
    }
    return 0;
}
