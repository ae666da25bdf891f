/* The functions that the import calls in the shared libraries that it loads only when an
 * input needs one (see libraries.h), library by library: for each, F(result, name,
 * parameters, arguments), its declaration as the library's header gives it. C as well as
 * C++, for the program that stands for the import's use of them when the package's
 * dependencies are worked out. */
#ifndef FONTTAB_LIBRARY_FUNCTIONS_H
#define FONTTAB_LIBRARY_FUNCTIONS_H

#include <zlib.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_FONT_FORMATS_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_SFNT_NAMES_H

#include <unictype.h>

#include <png.h>

#ifdef __cplusplus
extern "C" {
#endif
/* FreeType's TrueType interpreter, which it exports for debuggers and runs through the
 * debug hook when one is set; no public header declares it. */
FT_Error TT_RunIns(void* context);
#ifdef __cplusplus
}
#endif

/* zlib, for gzip-compressed input. */
#define FONTTAB_ZLIB_FUNCTIONS(F)                                                                  \
    F(int, inflateInit2_, (z_streamp stream, int windowBits, const char* version, int streamSize), \
      (stream, windowBits, version, streamSize))                                                   \
    F(int, inflate, (z_streamp stream, int flush), (stream, flush))                                \
    F(int, inflateEnd, (z_streamp stream), (stream))                                               \
    F(int, inflateReset, (z_streamp stream), (stream))                                             \
    F(int, inflateCopy, (z_streamp dest, z_streamp source), (dest, source))                        \
    F(int, inflateValidate, (z_streamp stream, int check), (stream, check))

/* FreeType, for the fonts that it reads. */
#define FONTTAB_FREETYPE_FUNCTIONS(F)                                                              \
    F(FT_Error, FT_New_Library, (FT_Memory memory, FT_Library * library), (memory, library))       \
    F(FT_Error, FT_Done_Library, (FT_Library library), (library))                                  \
    F(void, FT_Add_Default_Modules, (FT_Library library), (library))                               \
    F(void, FT_Set_Default_Properties, (FT_Library library), (library))                            \
    F(void, FT_Set_Debug_Hook, (FT_Library library, FT_UInt index, FT_DebugHook_Func hook),        \
      (library, index, hook))                                                                      \
    F(FT_Error, FT_Open_Face,                                                                      \
      (FT_Library library, const FT_Open_Args* args, FT_Long index, FT_Face* face),                \
      (library, args, index, face))                                                                \
    F(FT_Error, FT_Done_Face, (FT_Face face), (face))                                              \
    F(FT_Error, FT_New_Size, (FT_Face face, FT_Size * size), (face, size))                         \
    F(FT_Error, FT_Activate_Size, (FT_Size size), (size))                                          \
    F(FT_Error, FT_Done_Size, (FT_Size size), (size))                                              \
    F(FT_Error, FT_Set_Pixel_Sizes, (FT_Face face, FT_UInt width, FT_UInt height),                 \
      (face, width, height))                                                                       \
    F(FT_Error, FT_Select_Size, (FT_Face face, FT_Int strike), (face, strike))                     \
    F(FT_Error, FT_Select_Charmap, (FT_Face face, FT_Encoding encoding), (face, encoding))         \
    F(FT_Error, FT_Set_Charmap, (FT_Face face, FT_CharMap charmap), (face, charmap))               \
    F(FT_Error, FT_Get_BDF_Charset_ID,                                                             \
      (FT_Face face, const char** encoding, const char** registry), (face, encoding, registry))    \
    F(FT_UInt, FT_Get_Char_Index, (FT_Face face, FT_ULong code), (face, code))                     \
    F(FT_ULong, FT_Get_First_Char, (FT_Face face, FT_UInt * index), (face, index))                 \
    F(FT_ULong, FT_Get_Next_Char, (FT_Face face, FT_ULong code, FT_UInt * index),                  \
      (face, code, index))                                                                         \
    F(FT_Error, FT_Load_Glyph, (FT_Face face, FT_UInt index, FT_Int32 flags),                      \
      (face, index, flags))                                                                        \
    F(void, FT_Outline_Get_CBox, (const FT_Outline* outline, FT_BBox* box), (outline, box))        \
    F(FT_Error, FT_Render_Glyph, (FT_GlyphSlot slot, FT_Render_Mode mode), (slot, mode))           \
    F(FT_Error, TT_RunIns, (void* context), (context))                                             \
    F(const char*, FT_Get_Font_Format, (FT_Face face), (face))                                     \
    F(FT_UInt, FT_Get_Sfnt_Name_Count, (FT_Face face), (face))                                     \
    F(FT_Error, FT_Get_Sfnt_Name, (FT_Face face, FT_UInt index, FT_SfntName * name),               \
      (face, index, name))                                                                         \
    F(FT_Error, FT_Get_BDF_Property, (FT_Face face, const char* name, BDF_PropertyRec* property),  \
      (face, name, property))

/* libunistring, for the characters that --list shows. */
#define FONTTAB_UNISTRING_FUNCTIONS(F)                                                             \
    F(bool, uc_is_general_category_withtable, (ucs4_t c, uint32_t bitmask), (c, bitmask))

/* libpng, for PNG glyph sheets. */
#define FONTTAB_PNG_FUNCTIONS(F)                                                                   \
    F(png_structp, png_create_read_struct,                                                         \
      (png_const_charp version, png_voidp errorPtr, png_error_ptr errorFn, png_error_ptr warnFn),  \
      (version, errorPtr, errorFn, warnFn))                                                        \
    F(png_infop, png_create_info_struct, (png_const_structrp png), (png))                          \
    F(void, png_destroy_read_struct, (png_structpp png, png_infopp info, png_infopp endInfo),      \
      (png, info, endInfo))                                                                        \
    F(void, png_set_read_fn, (png_structrp png, png_voidp io, png_rw_ptr readFn),                  \
      (png, io, readFn))                                                                           \
    F(png_voidp, png_get_io_ptr, (png_const_structrp png), (png))                                  \
    F(png_voidp, png_get_error_ptr, (png_const_structrp png), (png))                               \
    F(jmp_buf*, png_set_longjmp_fn, (png_structrp png, png_longjmp_ptr longjmpFn, size_t size),    \
      (png, longjmpFn, size))                                                                      \
    F(void, png_read_info, (png_structrp png, png_inforp info), (png, info))                       \
    F(void, png_read_update_info, (png_structrp png, png_inforp info), (png, info))                \
    F(void, png_read_row, (png_structrp png, png_bytep row, png_bytep display),                    \
      (png, row, display))                                                                         \
    F(void, png_read_end, (png_structrp png, png_inforp info), (png, info))                        \
    F(void, png_set_packing, (png_structrp png), (png))                                            \
    F(png_uint_32, png_get_image_width, (png_const_structrp png, png_const_inforp info),           \
      (png, info))                                                                                 \
    F(png_uint_32, png_get_image_height, (png_const_structrp png, png_const_inforp info),          \
      (png, info))                                                                                 \
    F(png_byte, png_get_bit_depth, (png_const_structrp png, png_const_inforp info), (png, info))   \
    F(png_byte, png_get_color_type, (png_const_structrp png, png_const_inforp info), (png, info))  \
    F(png_byte, png_get_interlace_type, (png_const_structrp png, png_const_inforp info),           \
      (png, info))                                                                                 \
    F(size_t, png_get_rowbytes, (png_const_structrp png, png_const_inforp info), (png, info))      \
    F(png_uint_32, png_get_tRNS,                                                                   \
      (png_const_structrp png, png_inforp info, png_bytep * alphas, int* count,                    \
       png_color_16p* colour),                                                                     \
      (png, info, alphas, count, colour))                                                          \
    F(png_uint_32, png_get_PLTE,                                                                   \
      (png_const_structrp png, png_inforp info, png_colorp * palette, int* count),                 \
      (png, info, palette, count))                                                                 \
    F(int, png_get_text, (png_const_structrp png, png_inforp info, png_textp * text, int* count),  \
      (png, info, text, count))

#endif
