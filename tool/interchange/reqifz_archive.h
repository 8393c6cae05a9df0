#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tool/interchange/reqif_document.h"

namespace tool {

// One .reqif file taken out of a .reqifz archive.
struct ArchivedReqif {
  // The entry's name in the archive, "export/system.reqif".
  std::string name;
  std::string bytes;
};

// The .reqif files of the .reqifz (zip) archive `bytes`, in the archive's order; its other
// entries (images, OLE objects and other attachments) are skipped unread. `file` names the
// archive in errors. Bounded: an entry whose size, as its header declares it or as it turns
// out, is over `max_bytes` is refused, and so are entries that together are; an entry is read
// a block at a time and given up as soon as it passes the limit, so that a header that lies
// cannot make it take more. Throws InterchangeError when the bytes are no zip archive (or a
// truncated one), when an entry is encrypted, damaged (its checksum wrong) or over the limit.
std::vector<ArchivedReqif> reqif_files_in_archive(std::string_view bytes, const std::string& file,
                                                  std::uint64_t max_bytes);

// Each .reqif file of the archive read by read_reqif, named "system.reqifz!system.reqif" in
// its warnings and errors. Throws InterchangeError as both functions do, and when the archive
// holds no .reqif file.
std::vector<ReqifDocument> read_reqifz(std::string_view bytes, const std::string& file,
                                       std::uint64_t max_bytes);

}  // namespace tool
