#include "sheet/png_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_stream.h"

namespace {

// Rows of a width of 3, each its index in every pixel; counts the rows asked for.
struct Rows {
    std::vector<std::size_t> asked;
};

void countingRows(void* context, std::size_t y, std::uint8_t* row) {
    static_cast<Rows*>(context)->asked.push_back(y);
    for (int x = 0; x < 3; ++x)
        row[x] = static_cast<std::uint8_t>(y);
}

TEST(WriteGreyPng, TakesEachRowOnceInOrderAndWritesAPng) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    ASSERT_NE(out, nullptr);
    Rows rows;
    fonttab::Failure failure;
    EXPECT_TRUE(fonttab::writeGreyPng(out, 3, 5, countingRows, &rows, failure))
        << fonttab::reasonOf(failure);
    std::fclose(out);
    std::string png(data, size);
    std::free(data);
    EXPECT_EQ(rows.asked, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // IHDR: width 3, height 5, 8 bits, grey (colour type 0), no interlace.
    EXPECT_EQ(png.substr(12, 17), std::string("IHDR\0\0\0\3\0\0\0\5\x08\0\0\0\0", 17));
}

// What a failed write must give: false and the reason of the write.
TEST(WriteGreyPng, ReportsAFailedWrite) {
    struct {
        const char* what;
        const char* path;
        const char* mode;
        std::string reason;
    } cases[] = {
        {"a full disk", "/dev/full", "w", "No space left on device"},
        {"a stream open for reading only", "/dev/null", "r", "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        Stream out(std::fopen(c.path, c.mode));
        ASSERT_NE(out, nullptr);
        std::setvbuf(out.get(), nullptr, _IONBF, 0); // every write reaches the file
        Rows rows;
        fonttab::Failure failure;
        EXPECT_FALSE(fonttab::writeGreyPng(out.get(), 3, 5, countingRows, &rows, failure))
            << c.what;
        EXPECT_EQ(fonttab::reasonOf(failure), c.reason) << c.what;
    }
}

TEST(WriteGreyPng, ReportsLibpngsOwnErrors) {
    Stream out(std::fopen("/dev/null", "w"));
    ASSERT_NE(out, nullptr);
    Rows rows;
    fonttab::Failure failure;
    EXPECT_FALSE(fonttab::writeGreyPng(out.get(), 0, 5, countingRows, &rows, failure));
    EXPECT_EQ(fonttab::reasonOf(failure), "Invalid IHDR data"); // libpng's words, past the jump
    EXPECT_TRUE(rows.asked.empty());
}

} // namespace
