/*
 * Unpacks the .reqif entries of a zip archive held in memory and parses each into a document.
 * minizip does the unpacking and reaches the bytes through the callbacks below, which share one
 * MemoryFile as their position. reqif_files_in_archive walks the directory and read_entry inflates
 * each matching entry, all of them drawing on a single size budget. read_reqifz then passes the
 * results to read_reqif. A damaged, encrypted or oversized .reqif entry fails the whole archive
 * instead of being skipped.
 */
#include "tool/interchange/reqifz_archive.h"

#include <unzip.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "tool/base/ascii_case.h"
#include "tool/base/byte_size.h"
#include "tool/interchange/interchange_notes.h"
#include "tool/interchange/read_reqif.h"

namespace tool {

namespace {

// minizip reads through these functions: the archive is the bytes already in memory.
struct MemoryFile {
  // A view only: the caller's bytes must stay alive while the archive is open.
  std::string_view bytes;
  ZPOS64_T at = 0;
};

MemoryFile& memory(voidpf stream) {
  return *static_cast<MemoryFile*>(stream);
}

voidpf ZCALLBACK open_memory(voidpf opaque, const void* /*name*/, int /*mode*/) {
  // The opaque pointer is the MemoryFile itself; returning it as the stream is what lets the other
  // callbacks find it through memory().
  return opaque;
}

uLong ZCALLBACK read_memory(voidpf /*opaque*/, voidpf stream, void* buffer, uLong size) {
  MemoryFile& file = memory(stream);
  // Cannot wrap below zero, because seek_memory never lets `at` pass the size. At the end it is 0,
  // and the short count tells minizip so.
  const auto left = static_cast<ZPOS64_T>(file.bytes.size()) - file.at;
  const auto count = std::min<ZPOS64_T>(size, left);
  std::memcpy(buffer, file.bytes.data() + file.at, static_cast<std::size_t>(count));
  file.at += count;
  return static_cast<uLong>(count);
}

uLong ZCALLBACK write_memory(voidpf /*opaque*/, voidpf /*stream*/, const void* /*buffer*/,
                             uLong /*size*/) {
  return 0;
}

ZPOS64_T ZCALLBACK tell_memory(voidpf /*opaque*/, voidpf stream) {
  return memory(stream).at;
}

long ZCALLBACK seek_memory(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin) {
  MemoryFile& file = memory(stream);
  const auto size = static_cast<ZPOS64_T>(file.bytes.size());
  const ZPOS64_T base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? file.at
                        : origin == ZLIB_FILEFUNC_SEEK_END ? size
                                                           : 0;
  // The offset is unsigned; minizip seeks back from the end by a negative value wrapped.
  const ZPOS64_T target = base + offset;
  // For 100 bytes, an offset of -22 from the end wraps round to 78. Moving before the start wraps
  // to a huge number, so this one test refuses both directions; a target equal to the size is
  // allowed.
  if (target > size) {
    return -1;
  }
  file.at = target;
  return 0;
}

int ZCALLBACK close_memory(voidpf /*opaque*/, voidpf /*stream*/) {
  return 0;
}

int ZCALLBACK error_memory(voidpf /*opaque*/, voidpf /*stream*/) {
  return 0;
}

// Closes the archive on every way out, including when an error is thrown midway.
struct CloseArchive {
  void operator()(unzFile archive) const { unzClose(archive); }
};

using Archive = std::unique_ptr<std::remove_pointer_t<unzFile>, CloseArchive>;

constexpr std::size_t kBlock = 64 * 1024;

bool is_reqif_name(std::string_view name) {
  constexpr std::string_view kSuffix = ".reqif";
  // The strict comparison requires something before the suffix, so an entry called just ".reqif"
  // does not count, while "A.REQIF" does.
  return name.size() > kSuffix.size() &&
         equal_ignoring_ascii_case(name.substr(name.size() - kSuffix.size()), kSuffix);
}

std::string entry_name(unzFile archive, const unz_file_info64& info) {
  // Sized from the info already fetched; the second call fills exactly that many bytes, leaving no
  // terminator in the string.
  std::string name(info.size_filename, '\0');
  unzGetCurrentFileInfo64(archive, nullptr, name.data(), static_cast<uLong>(name.size()), nullptr,
                          0, nullptr, 0);
  return name;
}

// Reports the whole limit, not what was left of the budget, since the limit is what the user can
// set.
[[noreturn]] void too_large(const std::string& where, std::uint64_t max_bytes) {
  fail_interchange(where, 0,
                   fmt::format("larger than the limit of {} uncompressed (--max-file-size sets it)",
                               format_byte_size(max_bytes)));
}

// The current entry's bytes, `budget` the most it may hold.
std::string read_entry(unzFile archive, const std::string& where, std::uint64_t budget,
                       std::uint64_t max_bytes) {
  if (unzOpenCurrentFile(archive) != UNZ_OK) {
    fail_interchange(where, 0, "cannot be opened: the archive is damaged");
  }
  std::string bytes;
  std::array<char, kBlock> block{};
  for (;;) {
    const int count =
        unzReadCurrentFile(archive, block.data(), static_cast<unsigned>(block.size()));
    if (count < 0) {
      unzCloseCurrentFile(archive);
      fail_interchange(where, 0, "cannot be read: its compressed data are damaged or cut short");
    }
    if (count == 0) {
      break;
    }
    // Counts the bytes really inflated, whatever size the directory declared, and does so before
    // appending, so the string never grows past the budget.
    if (bytes.size() + static_cast<std::size_t>(count) > budget) {
      unzCloseCurrentFile(archive);
      too_large(where, max_bytes);
    }
    bytes.append(block.data(), static_cast<std::size_t>(count));
  }
  // minizip compares the checksum on closing, and only once the entry has been read to its end, so
  // this must follow the loop.
  if (unzCloseCurrentFile(archive) == UNZ_CRCERROR) {
    fail_interchange(where, 0, "is damaged: its checksum does not match its data");
  }
  return bytes;
}

}  // namespace

std::vector<ArchivedReqif> reqif_files_in_archive(std::string_view bytes, const std::string& file,
                                                  std::uint64_t max_bytes) {
  // Declared before the archive so that it is destroyed after it: closing the archive still calls
  // back with this stream.
  MemoryFile source{bytes, 0};
  zlib_filefunc64_def functions{open_memory, read_memory,  write_memory, tell_memory,
                                seek_memory, close_memory, error_memory, &source};
  const Archive archive(unzOpen2_64(file.c_str(), &functions));
  if (!archive) {
    fail_interchange(file, 0, "not a zip archive, or a truncated one: it ends in no directory");
  }
  std::vector<ArchivedReqif> files;
  // Shared by the entries: with a limit of 100, a first entry of 60 leaves 40, and a second of 50
  // is refused.
  std::uint64_t budget = max_bytes;
  int status = unzGoToFirstFile(archive.get());
  for (; status == UNZ_OK; status = unzGoToNextFile(archive.get())) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(archive.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
      // The status is still UNZ_OK here, so the check after the loop reports the damaged
      // directory.
      break;
    }
    std::string name = entry_name(archive.get(), info);
    if (!is_reqif_name(name)) {
      continue;
    }
    const std::string where = fmt::format("{}!{}", file, name);
    if ((info.flag & 1U) != 0) {
      fail_interchange(where, 0, "is encrypted; export the archive without a password");
    }
    // Refuses on the declared size before inflating anything; read_entry still counts for itself.
    if (info.uncompressed_size > budget) {
      too_large(where, max_bytes);
    }
    std::string entry = read_entry(archive.get(), where, budget, max_bytes);
    budget -= entry.size();
    files.push_back({std::move(name), std::move(entry)});
  }
  if (status != UNZ_END_OF_LIST_OF_FILE) {
    fail_interchange(file, 0, "the archive's directory is damaged");
  }
  return files;
}

std::vector<ReqifDocument> read_reqifz(std::string_view bytes, const std::string& file,
                                       std::uint64_t max_bytes) {
  const std::vector<ArchivedReqif> archived = reqif_files_in_archive(bytes, file, max_bytes);
  // Empty means that no entry's name matched, since an entry that matched but could not be read
  // has already thrown.
  if (archived.empty()) {
    fail_interchange(file, 0, "the archive holds no .reqif file");
  }
  std::vector<ReqifDocument> documents;
  for (const ArchivedReqif& one : archived) {
    documents.push_back(read_reqif(one.bytes, fmt::format("{}!{}", file, one.name)));
  }
  return documents;
}

}  // namespace tool
