// The command-line rows of an import's options that fonttab-import and fonttab-edit --from
// share, each read into ImportOptions by the import's own parsers, with its messages.
#ifndef FONTTAB_IMPORT_ROWS_H
#define FONTTAB_IMPORT_ROWS_H

#include "command_line.h"
#include "import_options.h"

namespace fonttab {

// --clip and --crop, which set options.clip and options.crop.
Option clipRow(ImportOptions& options);
Option cropRow(ImportOptions& options);

// --size PX, from 1 to 255 pixels per em.
Option sizeRow(ImportOptions& options);

// --codes LIST, read by parseCodeList; a list after another adds to it.
Option codesRow(ImportOptions& options);

// --map CODE=U+XXXX,..., read by parseMapPairs; sets mapped.
Option mapRow(ImportOptions& options, bool& mapped);

} // namespace fonttab

#endif
