/* Decodes a PNG file with libpng alone, a row at a time into one row buffer, as a program
 * that does nothing else with the pixels would: the floor against which bench/import.sh
 * times fonttab-import's reading of a glyph sheet. Prints a sum of a byte of each row, so
 * that no row goes unread.
 * Usage: png_decode FILE.png */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: png_decode FILE.png\n");
        return 2;
    }
    FILE* f = fopen(argv[1], "rb");
    if (f == NULL) {
        perror(argv[1]);
        return 1;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    unsigned char* volatile row = NULL;
    if (setjmp(png_jmpbuf(png))) {
        fprintf(stderr, "%s: libpng failed\n", argv[1]);
        return 1;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t bytes = png_get_rowbytes(png, info);
    row = malloc(bytes);
    unsigned long sum = 0;
    png_uint_32 height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, row, NULL);
            sum += row[bytes / 2];
        }
    png_read_end(png, NULL);
    png_destroy_read_struct(&png, &info, NULL);
    free(row);
    fclose(f);
    printf("%lu\n", sum);
    return 0;
}
