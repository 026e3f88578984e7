// --gallery: OUT/index.html, one page that shows a run's pictures. One tile per cartridge
// (the picture enlarged with crisp pixels, name, console, size, time), grouped by console,
// then the failures with their reasons. The page is self-contained: its style is inline and
// it loads nothing but the pictures beside it, by relative links, so the folder can be moved
// or served as it is.
#pragma once

#include <string>
#include <vector>

#include "batch.h"

// Writes FOLDER/index.html; returns "" on success, else what went wrong.
std::string ToolWriteGallery(const std::string& folder, const std::vector<ToolJob>& jobs,
                             const std::vector<ToolJobReport>& reports);
