// The page's files, built into the program from src/edit by embed_assets.cmake.
#ifndef FONTTAB_EDIT_ASSETS_H
#define FONTTAB_EDIT_ASSETS_H

#include <cstddef>

namespace fonttab {

struct PageAsset {
    const char* name; // the file's name: page.html, page.css, page.js
    const unsigned char* bytes;
    std::size_t size;
};

extern const PageAsset pageAssets[];
extern const std::size_t pageAssetCount;

} // namespace fonttab

#endif
