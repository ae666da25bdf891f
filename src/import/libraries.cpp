#include "libraries.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "library_functions.h"

// Each library that the import loads: its Library, the name that the loader knows it by
// (its SONAME, which the build reads off the library it was configured with), and the list
// of its functions in library_functions.h. A library joins by a row here, a Library of its
// own, its list, and its SONAME from src/import/CMakeLists.txt.
#define FONTTAB_LIBRARIES(L)                                                                       \
    L(zlib, FONTTAB_ZLIB_SONAME, FONTTAB_ZLIB_FUNCTIONS)                                           \
    L(freetype, FONTTAB_FREETYPE_SONAME, FONTTAB_FREETYPE_FUNCTIONS)                               \
    L(unistring, FONTTAB_UNISTRING_SONAME, FONTTAB_UNISTRING_FUNCTIONS)                            \
    L(png, FONTTAB_PNG_SONAME, FONTTAB_PNG_FUNCTIONS)

namespace fonttab {

namespace {

// Every function of every library, a slot each, a library's slots following each other.
#define FONTTAB_SLOT(result, name, parameters, arguments) slot_##name,
#define FONTTAB_SLOTS(library, soname, functions) functions(FONTTAB_SLOT)
enum Slot : std::size_t { FONTTAB_LIBRARIES(FONTTAB_SLOTS) slotCount };

#define FONTTAB_NAME(result, name, parameters, arguments) #name,
#define FONTTAB_NAMES(library, soname, functions) functions(FONTTAB_NAME)
const char* const names[slotCount] = {FONTTAB_LIBRARIES(FONTTAB_NAMES)};

// The functions' addresses once their library is loaded; null until then.
void* addresses[slotCount];

struct Shared {
    Library library;
    const char* soname;
    std::size_t count; // of its functions, whose slots follow those of the rows before it
};

#define FONTTAB_ONE(result, name, parameters, arguments) +1
#define FONTTAB_ROW(library, soname, functions)                                                    \
    {Library::library, soname, 0 functions(FONTTAB_ONE)},
const Shared libraries[] = {FONTTAB_LIBRARIES(FONTTAB_ROW)};

// The forwarding functions below, by slot, which the loader may find in place of the
// library's own where the program exports them.
#define FONTTAB_SELF(result, name, parameters, arguments) reinterpret_cast<void*>(&::name),
#define FONTTAB_SELVES(library, soname, functions) functions(FONTTAB_SELF)
void* const forwarders[slotCount] = {FONTTAB_LIBRARIES(FONTTAB_SELVES)};

// The row of library, and the first of its slots.
const Shared* find(Library library, std::size_t& first) {
    first = 0;
    for (const Shared& row : libraries) {
        if (row.library == library)
            return &row;
        first += row.count;
    }
    return nullptr;
}

// The address of slot's function, its library loaded first where no caller did: a load that
// fails there, where no failure can be returned, ends the program with the loader's reason.
void* address(std::size_t slot) {
    if (void* p = addresses[slot])
        return p;
    std::size_t first = 0;
    for (const Shared& row : libraries) {
        if (slot < first + row.count) {
            Diagnostic failure;
            if (!loadLibrary(row.library, failure)) {
                std::fprintf(stderr, "fonttab-import: %s\n", failure.text.c_str());
                std::abort();
            }
            break;
        }
        first += row.count;
    }
    return addresses[slot];
}

} // namespace

bool loadLibrary(Library library, Diagnostic& failure) {
    std::size_t first = 0;
    const Shared* row = find(library, first);
    if (!row || addresses[first])
        return true;
    // Global, so that the functions are found as a program linked with the library finds
    // them, after those of a library preloaded in front of it; lazy, as such a program binds
    // the library's own calls.
    void* handle = dlopen(row->soname, RTLD_LAZY | RTLD_GLOBAL);
    if (!handle) {
        failure = aboutFile(std::string("cannot load ") + row->soname + ": " + dlerror());
        return false;
    }
    void* found[slotCount] = {};
    for (std::size_t slot = first; slot < first + row->count; ++slot) {
        void* p = dlsym(RTLD_DEFAULT, names[slot]);
        if (!p || p == forwarders[slot])
            p = dlsym(handle, names[slot]);
        if (!p) {
            failure = aboutFile(std::string(row->soname) + " lacks " + names[slot]);
            return false;
        }
        found[slot] = p;
    }
    for (std::size_t slot = first; slot < first + row->count; ++slot)
        addresses[slot] = found[slot];
    return true;
}

} // namespace fonttab

// The functions by the libraries' own names, each calling the library's.
#define FONTTAB_FORWARD(result, name, parameters, arguments)                                       \
    extern "C" result name parameters {                                                            \
        return reinterpret_cast<decltype(&::name)>(fonttab::address(fonttab::slot_##name))         \
            arguments;                                                                             \
    }
#define FONTTAB_FORWARDS(library, soname, functions) functions(FONTTAB_FORWARD)
FONTTAB_LIBRARIES(FONTTAB_FORWARDS)
