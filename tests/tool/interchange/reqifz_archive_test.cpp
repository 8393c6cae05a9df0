/*
 * Builds small zip archives, sound and faulty, and checks what the .reqifz reader makes of them.
 * zip_of writes honest archives with minizip, while lying_zip writes one whose declared size
 * differs from its data. Both go through a scratch file and hand back its bytes, since the reader
 * takes an archive from memory. error_of turns a thrown InterchangeError into its message, so that
 * the refusal tests can compare exact texts. The limit in bytes is passed with each call and
 * covers the uncompressed sizes of the entries together.
 */
#include "tool/interchange/reqifz_archive.h"

#include <zip.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tool/scratch.h"

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// Empty `bytes` make an entry without data, which is how the tests write a folder such as
// "export/".
struct Entry {
  std::string name;
  std::string bytes;
};

// Binary mode keeps the bytes as they are; a text stream may translate line ends on some platforms
// and so damage the archive.
std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A zip archive of `entries`, deflated as the tools that write .reqifz do.
std::string zip_of(const std::vector<Entry>& entries) {
  const tool_test::ScratchDir scratch;
  const std::filesystem::path path = scratch.path() / "system.reqifz";
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  for (const Entry& entry : entries) {
    // The last argument asks for zip64 fields, so the entry's sizes may pass 32 bits.
    zipOpenNewFileInZip64(zip, entry.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                          Z_DEFLATED, Z_BEST_COMPRESSION, 1);
    constexpr std::size_t kChunk = 1 << 20;
    // The write call takes an unsigned length, so data go in pieces of at most 1 MiB: 64 MiB take
    // 64 writes, 600 KiB take one, and an empty entry takes none.
    for (std::size_t at = 0; at < entry.bytes.size(); at += kChunk) {
      const std::size_t size = std::min(kChunk, entry.bytes.size() - at);
      zipWriteInFileInZip(zip, entry.bytes.data() + at, static_cast<unsigned>(size));
    }
    // An entry must be closed before the next is opened, because closing records its sizes and
    // checksum.
    zipCloseFileInZip(zip);
  }
  // zipClose writes the central directory, so the file is a whole archive only after it and must
  // not be read earlier.
  zipClose(zip, nullptr);
  return read_bytes(path);
}

// One entry whose headers declare `declared` bytes, though its data inflate to `actual`.
std::string lying_zip(std::uint64_t declared, const std::string& actual) {
  z_stream stream{};
  // Negative window bits give raw deflate data without the zlib header and trailer, which is the
  // form a zip entry holds.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the largest size the output can have, so the single Z_FINISH call below has
  // room to end the stream. The string is cut to total_out afterwards.
  std::string deflated(deflateBound(&stream, static_cast<uLong>(actual.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(actual.data()));
  stream.avail_in = static_cast<uInt>(actual.size());
  stream.next_out = reinterpret_cast<Bytef*>(deflated.data());
  stream.avail_out = static_cast<uInt>(deflated.size());
  deflate(&stream, Z_FINISH);
  deflated.resize(stream.total_out);
  deflateEnd(&stream);

  const tool_test::ScratchDir scratch;
  const std::filesystem::path path = scratch.path() / "bomb.reqifz";
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  // The 1 before the last argument selects raw mode: minizip stores the data as given and computes
  // no size or checksum. Both come from zipCloseFileInZipRaw64 instead, which is what lets the
  // header differ from the data.
  zipOpenNewFileInZip2_64(zip, "bomb.reqif", nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_BEST_COMPRESSION, 1, 0);
  zipWriteInFileInZip(zip, deflated.data(), static_cast<unsigned>(deflated.size()));
  // The checksum covers all of `actual`, so a reader that stops after `declared` bytes computes a
  // different one.
  const uLong crc =
      crc32(0, reinterpret_cast<const Bytef*>(actual.data()), static_cast<uInt>(actual.size()));
  zipCloseFileInZipRaw64(zip, declared, crc);
  zipClose(zip, nullptr);
  return read_bytes(path);
}

// The message reqif_files_in_archive throws for `bytes`, or "" when it throws none.
std::string error_of(std::string_view bytes, std::uint64_t max_bytes) {
  try {
    tool::reqif_files_in_archive(bytes, "system.reqifz", max_bytes);
  } catch (const tool::InterchangeError& error) {
    return error.what();
  }
  return "";
}

constexpr std::string_view kSmallReqif =
    "<REQ-IF xmlns=\"http://www.omg.org/spec/ReqIF/20110401/reqif.xsd\"><CORE-CONTENT>"
    "<REQ-IF-CONTENT><SPEC-OBJECTS><SPEC-OBJECT IDENTIFIER=\"a\"/></SPEC-OBJECTS>"
    "</REQ-IF-CONTENT></CORE-CONTENT></REQ-IF>";

// Files come back in archive order under their full entry names, and the extension matches in
// either case, as SOFTWARE.REQIF shows. Its bare root element still gives a document, with one
// warning whose file is written as archive!entry.
TEST(ReqifzArchive, ReadsItsReqifFilesAndSkipsAttachments) {
  const std::string archive = zip_of({{"export/", ""},
                                      {"export/system.reqif", std::string(kSmallReqif)},
                                      {"export/files/diagram.png", "\x89PNG not read"},
                                      {"SOFTWARE.REQIF", "<REQ-IF/>"}});
  const auto files = tool::reqif_files_in_archive(archive, "system.reqifz", kMiB);
  ASSERT_EQ(2U, files.size());
  EXPECT_EQ("export/system.reqif", files[0].name);
  EXPECT_EQ(kSmallReqif, files[0].bytes);
  EXPECT_EQ("SOFTWARE.REQIF", files[1].name);

  const auto documents = tool::read_reqifz(archive, "system.reqifz", kMiB);
  ASSERT_EQ(2U, documents.size());
  EXPECT_EQ("a", documents[0].objects.at(0).identifier);
  ASSERT_EQ(1U, documents[1].warnings.size());
  EXPECT_EQ("system.reqifz!SOFTWARE.REQIF", documents[1].warnings[0].file);
}

TEST(ReqifzArchive, RefusesArchivesItCannotReadWhole) {
  // The end of directory record takes 22 bytes when the archive has no comment, and zip_of writes
  // none, so cutting 22 bytes from the end removes just that record.
  const std::string good = zip_of({{"system.reqif", std::string(kSmallReqif)}});

  struct Row {
    std::string_view fault;
    std::string bytes;
    std::string_view error;
  };

  const Row rows[] = {
      {"not a zip", "<REQ-IF/>",
       "system.reqifz: not a zip archive, or a truncated one: it ends in no directory"},
      {"cut in half", good.substr(0, good.size() / 2),
       "system.reqifz: not a zip archive, or a truncated one: it ends in no directory"},
      {"its end of directory lost", good.substr(0, good.size() - 22),
       "system.reqifz: not a zip archive, or a truncated one: it ends in no directory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    EXPECT_EQ(row.error, error_of(row.bytes, kMiB));
  }
  // The lambda returns an empty string when nothing is thrown, so a missing exception fails the
  // comparison.
  EXPECT_EQ("system.reqifz: the archive holds no .reqif file", [] {
    try {
      tool::read_reqifz(zip_of({{"readme.txt", "x"}}), "system.reqifz", kMiB);
    } catch (const tool::InterchangeError& error) {
      return std::string(error.what());
    }
    return std::string();
  }());
}

// A small archive of a huge run of zeros, said or hidden in its headers, never takes more
// than the limit.
TEST(ReqifzArchive, RefusesEntriesOverTheLimitWhateverTheirHeadersSay) {
  const std::string zeros(64 * kMiB, '\0');
  const std::string bomb = zip_of({{"bomb.reqif", zeros}});
  // Deflate shrinks a run of zeros about a thousandfold, so 64 MiB become roughly 65 KiB. The size
  // of the archive itself therefore gives no hint of the limit being passed.
  ASSERT_LT(bomb.size(), 256 * 1024U) << "the bomb is small";
  EXPECT_EQ(
      "system.reqifz!bomb.reqif: larger than the limit of 1 MiB uncompressed (--max-file-size "
      "sets it)",
      error_of(bomb, kMiB));

  // Headers that say 100 bytes: at most those are inflated, and the checksum of the whole
  // tells the lie.
  EXPECT_EQ("system.reqifz!bomb.reqif: is damaged: its checksum does not match its data",
            error_of(lying_zip(100, std::string(16 * kMiB, '\0')), kMiB));

  // Entries under the limit one by one, over it together.
  const std::string half(600 * 1024, 'x');
  // Two entries of 600 KiB make 1200 KiB: the first fits in 1024 KiB, so the error names b.reqif.
  // Under 2048 KiB both fit.
  EXPECT_EQ(
      "system.reqifz!b.reqif: larger than the limit of 1 MiB uncompressed (--max-file-size "
      "sets it)",
      error_of(zip_of({{"a.reqif", half}, {"b.reqif", half}}), kMiB));
  EXPECT_EQ("", error_of(zip_of({{"a.reqif", half}, {"b.reqif", half}}), 2 * kMiB));
}

}  // namespace
