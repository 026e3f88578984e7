// Cartridges inside archives (.zip, .7z, .gz, .tar, .tar.gz), read through libarchive.
// The plug-in exports read plain files only, so a cartridge entry is copied into a private
// temporary folder under its own base name, with its battery files from beside it in the
// archive, and the exports read that copy. Entries with unsafe names, encrypted or larger
// than the limit are refused, never extracted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// No cartridge of the four consoles comes near this; an entry above it is refused, so an
// archive cannot fill the disk or the memory with one small compressed file.
constexpr int64_t kToolEntryLimit = int64_t{64} << 20;

// True when the name ends in an archive ending the tool opens.
bool ToolIsArchiveName(const std::string& path);
// The archive's file name without the archive ending; for a lone compressed file (game.nes.gz)
// also without the cartridge ending: the NAME of NAME.png or NAME/.
std::string ToolArchivePictureName(const std::string& path);

struct ToolArchiveRefusal {
  std::string entry;  // as stored in the archive
  std::string reason;
};

struct ToolArchiveListing {
  std::string error;                        // why the whole archive was refused
  std::vector<std::string> cartridges;      // entry paths, checked and in name order
  std::vector<ToolArchiveRefusal> refused;  // cartridge entries that will not be read
};

// Reads the entry list (and the first bytes of entries whose name does not tell) to find the
// cartridges, as the tool finds them among plain files.
ToolArchiveListing ToolListArchive(const std::string& path);

// Copies `entry` of `archive`, and the battery files beside it, into a new private folder
// under `parent`. On success returns "" and sets `folder` (remove it when done) and `path`.
std::string ToolExtractEntry(const std::string& archive, const std::string& entry,
                             const std::string& parent, std::string& folder, std::string& path);
// A new private folder (mode 0700) under `parent`; "" when it cannot be made.
std::string ToolMakePrivateFolder(const std::string& parent);
