/* The floor that bench/import.sh measures fonttab-import against: FreeType alone rendering
 * one bit a pixel, with nothing around it. Opens face 0 of FONT, sets it to SIZE pixels per
 * em (0: its first strike), takes the Unicode charmap where it has one, and renders with
 * FT_Load_Char(FT_LOAD_RENDER | FT_LOAD_MONOCHROME) either the 125 codes that a description
 * holds (0x01 to 0x7f but 0x0a and 0x0d) or every character of the charmap; it prints how
 * many it rendered and a sum of their first bytes, so that no work can be left out.
 * Usage: bare_freetype FONT SIZE codes|charmap */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned long rendered, sum;

static void render(FT_Face face, FT_ULong c) {
    if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_MONOCHROME) != 0)
        return;
    const FT_Bitmap *b = &face->glyph->bitmap;
    for (unsigned y = 0; y < b->rows; y++)
        sum += b->buffer[y * (unsigned)abs(b->pitch)];
    rendered++;
}

int main(int argc, char **argv) {
    FT_Library library;
    FT_Face face;
    if (argc != 4 || (strcmp(argv[3], "codes") != 0 && strcmp(argv[3], "charmap") != 0)) {
        fputs("usage: bare_freetype FONT SIZE codes|charmap\n", stderr);
        return 2;
    }
    unsigned size = (unsigned)atoi(argv[2]);
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face) ||
        (size == 0 ? FT_Select_Size(face, 0) : FT_Set_Pixel_Sizes(face, 0, size))) {
        fprintf(stderr, "bare_freetype: %s: FreeType cannot open it at %u\n", argv[1], size);
        return 1;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (strcmp(argv[3], "codes") == 0) {
        for (FT_ULong c = 0x01; c <= 0x7f; c++)
            if (c != 0x0a && c != 0x0d)
                render(face, c);
    } else {
        FT_UInt index = 0;
        for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0;
             c = FT_Get_Next_Char(face, c, &index))
            render(face, c);
    }
    printf("%lu glyphs, %lu\n", rendered, sum);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
