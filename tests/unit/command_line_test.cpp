#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Settings {
    int port = 0;
    bool clip = false;
    const char* output = nullptr;
};

fonttab::Grammar grammar(Settings& settings) {
    return {"prog",
            "usage: prog [--port N] [--clip] [-o FILE] FILE\n",
            "Does nothing.\n\n",
            14,
            "1.0",
            "file",
            {
                fonttab::decimalOption("port", "N", "a port", settings.port, 1, 65535, "port",
                                       "give an integer from %d to %d"),
                fonttab::flagOption("clip", "clip", settings.clip),
                {nullptr, 'o', "FILE", "the output",
                 [&settings](const char* value, const char*) {
                     settings.output = value;
                     return fonttab::Parsed::more;
                 }},
                fonttab::helpOption("help"),
            }};
}

const char usage[] = "usage: prog [--port N] [--clip] [-o FILE] FILE\n";

// The command line in order, options among the operands; long names whole, never
// abbreviated; "--" and "-" as operands; each error said once, quoted, before the usage.
TEST(CommandLine, ReadsEachProgramsGrammar) {
    struct {
        std::vector<std::string> args;
        int status; // -1: runs
        std::string operand;
        int port;
        bool clip;
        std::string output;
        std::string err;
    } cases[] = {
        {{"a"}, -1, "a", 0, false, "", ""},
        {{"--port", "80", "a", "--clip"}, -1, "a", 80, true, "", ""},
        {{"a", "--port=81", "-oout"}, -1, "a", 81, false, "out", ""},
        {{"-o", "-", "--", "--port"}, -1, "--port", 0, false, "-", ""},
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
    };
    for (const auto& c : cases) {
        std::string name;
        for (const std::string& arg : c.args)
            name += " " + arg;
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "prog");
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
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
            EXPECT_EQ(err, "") << name;
        } else {
            EXPECT_EQ(line.status, c.status) << name;
            EXPECT_EQ(err, c.err + usage) << name;
        }
    }
}

} // namespace
