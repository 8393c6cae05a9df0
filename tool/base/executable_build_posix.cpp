#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "tool/base/executable_build.h"

namespace tool {

namespace {

// Notes are padded to four bytes, in 32- and 64-bit files alike.
constexpr std::size_t padded(std::size_t size) {
  return (size + 3) & ~std::size_t{3};
}

// The build id among the notes of one PT_NOTE segment, if it holds one.
std::string build_id_in(const unsigned char* notes, std::size_t size) {
  constexpr std::string_view kOwner("GNU", 4);
  std::size_t at = 0;
  while (size - at >= sizeof(ElfW(Nhdr))) {
    ElfW(Nhdr) header;
    std::memcpy(&header, notes + at, sizeof header);
    at += sizeof header;
    const std::size_t name_end = at + padded(header.n_namesz);
    const std::size_t end = name_end + padded(header.n_descsz);
    if (name_end < at || end < name_end || end > size) {
      return {};
    }
    const std::string_view owner(reinterpret_cast<const char*>(notes + at), header.n_namesz);
    if (header.n_type == NT_GNU_BUILD_ID && owner == kOwner && header.n_descsz > 0) {
      std::string hex = "build-id:";
      for (std::size_t i = 0; i < header.n_descsz; ++i) {
        hex += fmt::format("{:02x}", notes[name_end + i]);
      }
      return hex;
    }
    at = end;
  }
  return {};
}

// Called for each loaded object; the first is the executable itself.
int find_build_id(struct dl_phdr_info* info, std::size_t, void* found) {
  auto& id = *static_cast<std::string*>(found);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum && id.empty(); ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type == PT_NOTE) {
      id = build_id_in(reinterpret_cast<const unsigned char*>(info->dlpi_addr + header.p_vaddr),
                       header.p_memsz);
    }
  }
  return 1;
}

}  // namespace

std::string executable_build() {
  std::string id;
  ::dl_iterate_phdr(find_build_id, &id);
  if (!id.empty()) {
    return id;
  }

  struct stat info {};

  if (::stat("/proc/self/exe", &info) != 0) {
    return {};
  }
  return fmt::format("file:{}:{}{:09}", info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

}  // namespace tool
