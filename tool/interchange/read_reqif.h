#pragma once

#include <string>
#include <string_view>

#include "tool/interchange/reqif_document.h"

namespace tool {

// Reads the bytes of a .reqif file (UTF-8, ReqIF 1.2) into a ReqifDocument, `file` naming it
// in warnings and errors. Tolerant of what real tools write: a reference to nothing, an
// unknown datatype or value, a missing identifier, an older or unknown namespace and a date
// in a wrong form each become a warning, and the rest is read. Throws InterchangeError when
// the bytes are not XML, when they hold a DOCTYPE (a DTD is never read and no entity of one
// is ever expanded: the file is refused), or when the root is not REQ-IF. Nothing is walked
// by recursion: a hierarchy of any depth is read, its depth bounded by memory alone.
ReqifDocument read_reqif(std::string_view bytes, const std::string& file);

}  // namespace tool
