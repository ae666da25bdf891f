/* A program, never run nor installed, that links the libraries that fonttab-import loads
 * only when an input needs one and refers to each function of them that the import calls
 * (library_functions.h), so that dpkg-shlibdeps, reading it, gives the package the
 * dependencies that the import's loading needs: no dynamic section of the import names
 * them. */
#include "library_functions.h"

#define FONTTAB_ADDRESS(result, name, parameters, arguments) (void (*)(void)) name,

int main(void) {
    void (*volatile functions[])(void) = {FONTTAB_ZLIB_FUNCTIONS(FONTTAB_ADDRESS)
                                              FONTTAB_FREETYPE_FUNCTIONS(FONTTAB_ADDRESS)
                                                  FONTTAB_UNISTRING_FUNCTIONS(FONTTAB_ADDRESS)
                                                      FONTTAB_PNG_FUNCTIONS(FONTTAB_ADDRESS)};
    return functions[0] == 0;
}
