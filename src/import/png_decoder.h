// A PNG image in memory decoded by libpng a row at a time: its header, then each row of
// pixels in the order of the file (an interlaced image's seven passes in turn), so that
// only one row is ever held, whatever the image's size.
#ifndef FONTTAB_PNG_DECODER_H
#define FONTTAB_PNG_DECODER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "failure.h"

namespace fonttab {

// Whether bytes begin with the PNG signature.
bool looksLikePngSignature(std::string_view bytes);

// The PNG colour types, as the header gives them.
enum class PngColour { grey = 0, rgb = 2, palette = 3, greyAlpha = 4, rgba = 6 };

// What the header and the chunks before the pixels say.
struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0; // of a sample: 1, 2, 4, 8 or 16
    PngColour colour = PngColour::grey;
    bool interlaced = false;
    // A palette image's colours, red, green, blue and alpha (255 where tRNS gives none).
    std::vector<std::array<std::uint8_t, 4>> palette;
    // The one transparent colour of a grey or RGB image (tRNS): grey, or red, green, blue,
    // in the image's own sample values.
    std::optional<std::array<std::uint16_t, 3>> transparent;
    // The text chunks (keyword, text) before the pixels.
    std::vector<std::pair<std::string, std::string>> texts;
    // Bytes of a whole row as readRow gives it: samples below 8 bits come one to a byte, as
    // their values (0 to 2^depth - 1); 16-bit samples are two bytes, most significant first.
    std::size_t rowBytes = 0;
};

// Where the pixels of a row that readRow gave lie in the image: the pixels x0, x0 + dx, ...
// of row y, count of them.
struct PngRowPlace {
    std::uint32_t y = 0;
    std::uint32_t x0 = 0;
    std::uint32_t dx = 1;
    std::uint32_t count = 0;
};

struct PngDecoding; // libpng's state, which only the decoder's own functions touch

class PngDecoder {
  public:
    // Decodes bytes, which must outlive the decoder.
    explicit PngDecoder(std::string_view bytes);
    ~PngDecoder();
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    // Reads the signature, the header and the chunks up to the pixels; false, with failure in
    // libpng's words, for bytes that libpng refuses or that end before the pixels.
    bool readHeader(PngHeader& header, Failure& failure);

    // Reads the next row, of the image or of its current pass, into row, which holds
    // header.rowBytes bytes: a row, the end when every row has been read, or a failure,
    // with failure, where the pixels are damaged or cut off.
    enum class Read { row, end, failed };
    Read readRow(std::uint8_t* row, PngRowPlace& place, Failure& failure);

    // Reads what follows the last row to the end of the PNG, checking it; false with failure
    // when it is damaged or cut off.
    bool finish(Failure& failure);

  private:
    std::unique_ptr<PngDecoding> state_;
};

} // namespace fonttab

#endif
