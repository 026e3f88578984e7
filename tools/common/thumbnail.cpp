// A file's thumbnail picture, archives included.
#include "thumbnail.h"

#include <filesystem>
#include <system_error>

#include "archives.h"

// Draws a plain file directly; for an archive, draws a temporary copy of its first cartridge in
// name order.
std::string ToolThumbnailPicture(const std::string& input, const std::string& scratch,
                                 const ToolDraw& draw, ToolPicture& picture) {
  if (!ToolIsArchiveName(input)) return draw(input, picture);
  ToolArchiveListing listing = ToolListArchive(input);
  if (!listing.error.empty()) return listing.error;
  if (listing.cartridges.empty()) return "no cartridge inside it can read";
  std::string folder, path;
  std::string error = ToolExtractEntry(input, listing.cartridges.front(), scratch, folder, path);
  if (error.empty()) error = draw(path, picture);
  std::error_code ignored;
  // Extraction can fail after making the folder, so removal depends on the folder name, not on
  // error; a failed removal neither throws nor changes the result.
  if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  return error;
}
