#pragma once

#include <string>

#include "tool/base/file_descriptor.h"

namespace tool {

// Opens the directory `name` (one name, without '/') in the open directory `parent`, never
// through a symbolic link and never waiting on a FIFO, first making it (0777 less the umask)
// when `create` asks and it is missing. On failure the descriptor is not open and errno says
// why: ELOOP for a symbolic link, ENOTDIR for anything else that is not a directory.
FileDescriptor open_directory_at(int parent, const std::string& name, bool create);

}  // namespace tool
