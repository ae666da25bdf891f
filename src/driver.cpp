#include "driver.h"

#include <cstdio>
#include <memory>

#include "font_table.h"
#include "text_helpers.h"

namespace fonttab {

bool makeFontFromFile(Output& out, const char* fileName) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(fileName, "r"));
    if (!f) {
        out.reportError(fileName);
        return false;
    }
    bool ok = makeFontFromStream(out, f.get(), fileName);
    f.reset();
    // A buffered write fails only when it is flushed: check each table as it ends.
    if (!out.flush()) {
        out.reportError("write error");
        return false;
    }
    return ok;
}

bool makeFontFromFile(const char* fileName) {
    return makeFontFromFile(standardOutput(), fileName);
}

} // namespace fonttab

int main(int argc, char* argv[]) {
    // The converter buffers its output itself, in large blocks.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    for (int i = 1; i < argc; ++i)
        if (!fonttab::makeFontFromFile(argv[i]))
            return 1;
    if (!fonttab::closeOutput()) {
        std::perror("write error");
        return 1;
    }
    return 0;
}
