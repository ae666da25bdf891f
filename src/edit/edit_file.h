// Whether fonttab-edit can save its file: checked at the start, before any drawing is done.
#ifndef FONTTAB_EDIT_FILE_H
#define FONTTAB_EDIT_FILE_H

#include <string>

namespace fonttab {

// Whether a save can write path: its directory exists and takes a new file, or path itself
// can be written. False with errno set and where naming what fails, the directory.
bool canSave(const std::string& path, std::string& where);

} // namespace fonttab

#endif
