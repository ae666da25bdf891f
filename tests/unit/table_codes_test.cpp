// The codes of a table and their names, which every program and the editor's page show.
#include "table_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TableCodes, NamesEachKindOfCode) {
    const std::pair<unsigned, const char*> cases[] = {
        {0x00, "0x00 ^@"},  {0x01, "0x01 ^A"},  {0x0a, "0x0a ^J"},  {0x1f, "0x1f ^_"},
        {0x20, "0x20 ' '"}, {0x27, "0x27 '''"}, {0x41, "0x41 'A'"}, {0x7e, "0x7e '~'"},
        {0x7f, "0x7f ^?"},  {0x80, "0x80"},     {0xff, "0xff"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(fonttab::codeName(code), name) << code;
}

// Every control's caret letter reads back as the control, and nothing else reads as one.
TEST(TableCodes, CaretLettersReadBackAsTheirControls) {
    unsigned controls = 0;
    for (unsigned code = 0; code < fonttab::tableCodes; ++code) {
        if (!fonttab::isControlCode(code))
            continue;
        ++controls;
        EXPECT_EQ(fonttab::caretCode(fonttab::caretLetter(code)), code) << code;
    }
    EXPECT_EQ(controls, 33u);
    for (char letter : std::string("a>`~ 0"))
        EXPECT_FALSE(fonttab::caretCode(letter)) << letter;
}

} // namespace
