// Archive listing and extraction through libarchive.
#include "archives.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "cartridges.h"

namespace fs = std::filesystem;

namespace {

// Longest first, so that .tar.gz is not taken for a lone .gz.
constexpr const char* kArchiveEndings[] = {".tar.gz", ".tgz", ".tar", ".zip", ".7z", ".gz"};
constexpr const char* kBatteryEndings[] = {".sav", ".tim"};
constexpr std::size_t kHeadSize = 16;

const char* ArchiveEnding(const std::string& path) {
  for (const char* ending : kArchiveEndings) {
    if (ToolNameEndsWith(path, ending)) return ending;
  }
  return nullptr;
}

bool IsLoneGzip(const std::string& path) {
  const char* ending = ArchiveEnding(path);
  return ending != nullptr && std::strcmp(ending, ".gz") == 0;
}

// gzip keeps no name that libarchive hands on, so a lone .gz holds the file its name tells.
std::string LoneGzipEntryName(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  return name.substr(0, name.size() - 3);
}

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

std::string LibarchiveReason(archive* reader, const char* what) {
  const char* message = archive_error_string(reader);
  return std::string(what) + " (" + (message != nullptr ? message : "no detail") + ")";
}

// Opens the archive for reading with the formats its ending allows.
ArchivePtr OpenArchive(const std::string& path, std::string& error) {
  ArchivePtr reader(archive_read_new(), archive_read_free);
  archive_read_support_filter_all(reader.get());
  // A lone .gz is one compressed file, never a tar: a tar reader would take a file that
  // starts with zeros for an empty tar.
  if (IsLoneGzip(path)) {
    archive_read_support_format_raw(reader.get());
  } else {
    archive_read_support_format_zip(reader.get());
    archive_read_support_format_7zip(reader.get());
    archive_read_support_format_tar(reader.get());
  }
  if (archive_read_open_filename(reader.get(), path.c_str(), 64 * 1024) != ARCHIVE_OK) {
    error = LibarchiveReason(reader.get(), "cannot read the archive");
    reader.reset();
  }
  return reader;
}

// The entry's path with "." parts and repeated slashes removed; "" when it is absolute or
// climbs out with "..", since such a name must never become a path on this machine.
std::string SafeEntryName(const std::string& name) {
  if (name.empty() || name[0] == '/') return "";
  std::string clean;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part == "..") return "";
    if (!part.empty() && part != ".") clean += (clean.empty() ? "" : "/") + part;
    start = end + 1;
  }
  return clean;
}

std::string EntryName(archive* reader, archive_entry* entry, const std::string& path) {
  if (archive_format(reader) == ARCHIVE_FORMAT_RAW) return LoneGzipEntryName(path);
  const char* name = archive_entry_pathname(entry);
  return name != nullptr ? name : "";
}

bool IsBatteryOf(const std::string& candidate, const std::string& cartridge) {
  fs::path stem = fs::path(cartridge).replace_extension();
  for (const char* ending : kBatteryEndings) {
    if (candidate == stem.string() + ending) return true;
  }
  return false;
}

// Copies the current entry's data into `path`, a new file; "" on success.
std::string CopyEntryData(archive* reader, const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot extract (" + std::string(std::strerror(errno)) + ")";
  char buffer[64 * 1024];
  int64_t total = 0;
  std::string error;
  for (;;) {
    la_ssize_t got = archive_read_data(reader, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      error = LibarchiveReason(reader, "corrupt entry");
      break;
    }
    total += got;
    if (total > kToolEntryLimit) {
      error = "larger than 64 MB, refused";
      break;
    }
    if (write(fd, buffer, static_cast<std::size_t>(got)) != got) {
      error = "cannot extract (" + std::string(std::strerror(errno)) + ")";
      break;
    }
  }
  if (close(fd) != 0 && error.empty())
    error = "cannot extract (" + std::string(std::strerror(errno)) + ")";
  if (error.empty() && total == 0) error = "empty entry";
  if (!error.empty()) unlink(path.c_str());
  return error;
}

}  // namespace

bool ToolIsArchiveName(const std::string& path) { return ArchiveEnding(path) != nullptr; }

std::string ToolArchivePictureName(const std::string& path) {
  if (IsLoneGzip(path)) return fs::path(LoneGzipEntryName(path)).stem().string();
  std::string name = fs::path(path).filename().string();
  return name.substr(0, name.size() - std::strlen(ArchiveEnding(path)));
}

ToolArchiveListing ToolListArchive(const std::string& path) {
  ToolArchiveListing listing;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    listing.error = "cannot open (" + std::string(std::strerror(errno)) + ")";
    return listing;
  }
  if (info.st_size == 0) {
    listing.error = "empty archive";
    return listing;
  }
  ArchivePtr reader = OpenArchive(path, listing.error);
  if (!reader) return listing;
  int entries = 0;
  archive_entry* entry = nullptr;
  for (;;) {
    int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
      listing.error = LibarchiveReason(reader.get(), "corrupt or unreadable archive");
      return listing;
    }
    // A lone .gz that is no gzip stream would be read as itself; it is not an archive.
    if (archive_format(reader.get()) == ARCHIVE_FORMAT_RAW &&
        archive_filter_count(reader.get()) < 2) {
      listing.error = "not a gzip file";
      return listing;
    }
    ++entries;
    if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) != nullptr)
      continue;
    std::string stored = EntryName(reader.get(), entry, path);
    std::string name = SafeEntryName(stored);
    if (name.empty()) {
      listing.refused.push_back({stored, "unsafe name (absolute or with ..), refused"});
      continue;
    }
    bool named = ToolIsCartridgeName(name);
    bool encrypted = archive_entry_is_encrypted(entry) != 0;
    unsigned char head[kHeadSize] = {};
    std::size_t got = 0;
    if (!named && !encrypted) {
      la_ssize_t read = archive_read_data(reader.get(), head, sizeof head);
      got = read > 0 ? static_cast<std::size_t>(read) : 0;
    }
    if (!named && !ToolIsCartridgeHead(head, got)) continue;
    if (encrypted) {
      listing.refused.push_back({name, "encrypted, refused"});
    } else if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > kToolEntryLimit) {
      listing.refused.push_back({name, "larger than 64 MB, refused"});
    } else {
      listing.cartridges.push_back(name);
    }
  }
  if (entries == 0) listing.error = "empty archive";
  std::sort(listing.cartridges.begin(), listing.cartridges.end());
  return listing;
}

std::string ToolMakePrivateFolder(const std::string& parent) {
  std::string pattern = (fs::path(parent) / "kivo-XXXXXX").string();
  return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

std::string ToolExtractEntry(const std::string& archive, const std::string& entry,
                             const std::string& parent, std::string& folder, std::string& path) {
  std::string error;
  ArchivePtr reader = OpenArchive(archive, error);
  if (!reader) return error;
  folder = ToolMakePrivateFolder(parent);
  if (folder.empty())
    return "cannot make a temporary folder in " + parent + " (" + std::strerror(errno) + ")";
  // Battery files may come before or after their cartridge, so the whole archive is read.
  archive_entry* header = nullptr;
  bool found = false;
  for (;;) {
    int status = archive_read_next_header(reader.get(), &header);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
      return LibarchiveReason(reader.get(), "corrupt archive");
    if (archive_entry_filetype(header) != AE_IFREG) continue;
    std::string name = SafeEntryName(EntryName(reader.get(), header, archive));
    bool wanted = name == entry && !found;
    if (name.empty() || (!wanted && !IsBatteryOf(name, entry))) continue;
    if (archive_entry_is_encrypted(header)) {
      if (wanted) return "encrypted, refused";
      continue;  // a battery file that cannot be read is as good as none
    }
    std::string copy = (fs::path(folder) / fs::path(name).filename()).string();
    std::string copied = CopyEntryData(reader.get(), copy);
    if (wanted) {
      if (!copied.empty()) return copied;
      found = true;
      path = copy;
    }
  }
  return found ? "" : "no such entry in the archive";
}
