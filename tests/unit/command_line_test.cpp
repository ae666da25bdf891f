#include "command_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Settings {
    int port = 0;
    unsigned size = 0;
    bool clip = false;
    const char* text = nullptr;
    bool textOnly = false;
    bool list = false;
    const char* output = nullptr;
};

fonttab::Grammar grammar(Settings& settings) {
    return {
        "prog",
        "Does nothing.\n\n",
        14,
        "1.0",
        "file",
        {
            fonttab::decimalOption("port", "N", "a port", settings.port, 1, 65535, "port",
                                   "give an integer from %d to %d"),
            fonttab::decimalOption("size", "PX", "a size", settings.size, 1, 255, "size",
                                   "give pixels per em, %d to %d"),
            fonttab::flagOption("clip", "clip", settings.clip),
            {"text", 0, "TEXT", "a text",
             [&settings](const char* value, const char*) {
                 settings.text = value;
                 return fonttab::Parsed::more;
             }},
            fonttab::needing(fonttab::flagOption("text-only", "the text alone", settings.textOnly),
                             "--text"),
            fonttab::modeOption("list", "list", settings.list, {"-o", "--size"}),
            fonttab::outputOption("the output", settings.output),
            fonttab::helpOption("help"),
        }};
}

const char usage[] = "usage: prog [--port N] [--size PX] [--clip] [--text TEXT [--text-only]] "
                     "[-o FILE] FILE\n"
                     "       prog --list [-o FILE] [--size PX] FILE\n";

// argv for args, after the program's name; the strings stay in args.
std::vector<char*> argvOf(std::vector<std::string>& args) {
    args.insert(args.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// The command line in order, options among the operands; long names whole, never
// abbreviated; "--" and "-" as operands; each error said once, quoted and cut after 40
// bytes, before the usage; an option refused without the one it needs.
TEST(CommandLine, ReadsEachProgramsGrammar) {
    const std::string nines(100, '9'), exes(100, 'x');
    struct {
        std::vector<std::string> args;
        int status; // -1: runs
        std::string operand;
        int port;
        bool clip;
        std::string output;
        std::string err;
        unsigned size = 0;
        bool textOnly = false;
    } cases[] = {
        {{"a"}, -1, "a", 0, false, "", ""},
        {{"--port", "80", "a", "--clip"}, -1, "a", 80, true, "", ""},
        {{"a", "--port=81", "-oout"}, -1, "a", 81, false, "out", ""},
        // "-o -" is standard output, as no -o is.
        {{"-oout", "-o", "-", "--", "--port"}, -1, "--port", 0, false, "", ""},
        {{"-"}, -1, "-", 0, false, "", ""},
        {{"--port", "--clip", "a"},
         2,
         "",
         0,
         false,
         "",
         "prog: bad port '--clip': give an integer from 1 to 65535\n"},
        {{"--po", "80", "a"}, 2, "", 0, false, "", "prog: unknown option '--po'\n"},
        {{"a", "--po"}, 2, "", 0, false, "", "prog: unknown option '--po'\n"},
        {{"--clip=1", "a"}, 2, "", 0, false, "", "prog: unknown option '--clip=1'\n"},
        {{"-x\x1b", "a"}, 2, "", 0, false, "", "prog: unknown option '-x\\x1b'\n"},
        {{"a", "-o"}, 2, "", 0, false, "", "prog: option '-o' needs a value\n"},
        {{"a", "--port"}, 2, "", 0, false, "", "prog: option '--port' needs a value\n"},
        {{"--port", "0", "--help"},
         2,
         "",
         0,
         false,
         "",
         "prog: bad port '0': give an integer from 1 to 65535\n"},
        {{}, 2, "", 0, false, "", "prog: no file given\n"},
        {{"a", "--", "b"}, 2, "", 0, false, "", "prog: more than one file given\n"},
        // Every numeric option is read alike, into a target of its own type.
        {{"--size", "255", "a"}, -1, "a", 0, false, "", "", 255},
        {{"--size=256", "a"},
         2,
         "",
         0,
         false,
         "",
         "prog: bad size '256': give pixels per em, 1 to 255\n"},
        {{"--port", nines, "a"},
         2,
         "",
         0,
         false,
         "",
         "prog: bad port '" + nines.substr(0, 40) + "...': give an integer from 1 to 65535\n"},
        {{"--" + exes, "a"},
         2,
         "",
         0,
         false,
         "",
         "prog: unknown option '--" + exes.substr(0, 38) + "...'\n"},
        {{"--text-only", "a"}, 2, "", 0, false, "", "prog: option '--text-only' needs '--text'\n"},
        {{"a", "--text-only", "--text", "t"}, -1, "a", 0, false, "", "", 0, true},
        // The usage that a mode has is only shown: which options go with it is the program's to
        // say.
        {{"--list", "--clip", "a"}, -1, "a", 0, true, "", ""},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const std::string& arg : c.args)
            name += " " + arg;
        std::vector<std::string> args = c.args;
        std::vector<char*> argv = argvOf(args);
        Settings settings;
        testing::internal::CaptureStderr();
        fonttab::CommandLine line =
            fonttab::readCommandLine(grammar(settings), static_cast<int>(args.size()), argv.data());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(line.run, c.status < 0) << name;
        if (line.run) {
            EXPECT_EQ(line.operand, c.operand) << name;
            EXPECT_EQ(settings.port, c.port) << name;
            EXPECT_EQ(settings.clip, c.clip) << name;
            EXPECT_EQ(settings.output ? settings.output : "", c.output) << name;
            EXPECT_EQ(settings.size, c.size) << name;
            EXPECT_EQ(settings.textOnly, c.textOnly) << name;
            EXPECT_EQ(err, "") << name;
        } else {
            EXPECT_EQ(line.status, c.status) << name;
            EXPECT_EQ(err, c.err + usage) << name;
        }
    }
}

// The usage from the rows: the first line with every option but --help and --version, an
// option that needs another inside its brackets, a line for each mode, with its value, and
// the options it takes in the order it names them; lines of up to 90 columns, wrapped under
// the first option.
TEST(CommandLine, MakesTheUsageFromTheRows) {
    Settings settings;
    EXPECT_EQ(fonttab::usageText(grammar(settings)), usage);

    bool flag = false;
    const char* value = nullptr;
    auto row = [&value](const char* name, const char* valueName) {
        return fonttab::Option{name, 0, valueName, "help", [&value](const char* v, const char*) {
                                   value = v;
                                   return fonttab::Parsed::more;
                               }};
    };
    fonttab::Grammar wide = {"a-program",
                             "",
                             20,
                             "1",
                             "font",
                             {row("first-option", "NUMBER"),
                              row("second-option", "CODE=U+XXXX,..."), row("thirds", "NAME"),
                              row("fourth-option-of-all", "FILE"),
                              fonttab::modeOption("mode", "help", flag,
                                                  {"--fourth-option-of-all", "--first-option",
                                                   "--thirds", "--second-option"}),
                              row("cell", "WxH"), fonttab::versionOption("help")}};
    wide.options[5].usage = fonttab::InUsage::mode;
    wide.options[5].takes = {"--thirds"};
    EXPECT_EQ(fonttab::usageText(wide),
              // 90 columns
              "usage: a-program [--first-option NUMBER] [--second-option CODE=U+XXXX,...] "
              "[--thirds NAME]\n"
              "                 [--fourth-option-of-all FILE] FONT\n"
              "       a-program --mode [--fourth-option-of-all FILE] [--first-option NUMBER]\n"
              "                 [--thirds NAME] [--second-option CODE=U+XXXX,...] FONT\n"
              "       a-program --cell WxH [--thirds NAME] FONT\n");
}

// "-" is standard input, named so in messages; any other operand a file, opened to read.
TEST(CommandLine, OpensTheInputOperand) {
    EXPECT_EQ(fonttab::openInput("-"), stdin);
    EXPECT_STREQ(fonttab::inputName("-"), "standard input");
    EXPECT_STREQ(fonttab::inputName("./-"), "./-");
    errno = 0;
    EXPECT_EQ(fonttab::openInput("/nonexistent/a"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    std::FILE* file = fonttab::openInput("/dev/null");
    ASSERT_NE(file, nullptr);
    EXPECT_NE(file, stdin);
    EXPECT_EQ(std::fgetc(file), EOF);
    std::fclose(file);
}

} // namespace
