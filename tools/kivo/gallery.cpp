// The gallery page.
#include "gallery.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Consoles in the order of their sections; any other console name gets a section after them.
constexpr const char* kSectionOrder[] = {"PC-Engine", "FAMICOM", "GAMEBOY", "SUPER FAMICOM",
                                         "sound log"};

// Pictures up to this width are shown at twice their size, wider ones as they are: a whole
// factor keeps every emulated pixel the same size on screen.
constexpr int kEnlargeUpTo = 320;

constexpr const char* kStyle = R"(
body { margin: 24px; background: #1e1f22; color: #e6e6e6; font: 14px/1.4 sans-serif; }
h1 { font-size: 20px; margin: 0 0 4px; }
h2 { font-size: 16px; margin: 28px 0 12px; border-bottom: 1px solid #444; padding-bottom: 4px; }
.summary { color: #aaa; margin: 0; }
.tiles { display: flex; flex-wrap: wrap; gap: 16px; align-items: flex-start; }
figure { margin: 0; padding: 8px; background: #2b2d31; border-radius: 6px; }
figure img { display: block; image-rendering: pixelated; image-rendering: crisp-edges; background: #000; }
figcaption { margin-top: 6px; max-width: 512px; }
figcaption b { display: block; overflow-wrap: anywhere; }
figcaption span { color: #aaa; }
.failures li { margin: 4px 0; overflow-wrap: anywhere; }
.failures .reason { color: #f29b8f; }
)";

std::string Html(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A relative link to a picture: every byte but letters, digits, "-._~" and the path's own
// slashes is percent-encoded, so no file name can end the attribute or be read as a scheme.
std::string Link(const fs::path& relative) {
  std::string out;
  for (unsigned char c : relative.generic_string()) {
    if (std::isalnum(c) != 0 || std::strchr("-._~/", c) != nullptr) {
      out += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}

// What a tile calls the cartridge: its file name (the entry's, inside an archive) under the
// folder its picture has in the gallery, since collections repeat names across folders.
std::string TileName(const fs::path& folder, const ToolJob& job) {
  fs::path place = fs::path(job.output).lexically_relative(folder).parent_path();
  return (place / fs::path(job.entry.empty() ? job.file : job.entry).filename()).string();
}

void WriteTile(std::ostream& page, const fs::path& folder, const ToolJob& job,
               const ToolJobReport& report) {
  int scale = report.width <= kEnlargeUpTo ? 2 : 1;
  page << "<figure title=\"" << Html(job.input) << "\"><img src=\""
       << Link(fs::path(job.output).lexically_relative(folder)) << "\" width=\""
       << report.width * scale << "\" height=\"" << report.height * scale << "\" alt=\""
       << Html(TileName(folder, job)) << "\">"
       << "<figcaption><b>" << Html(TileName(folder, job)) << "</b><span>" << Html(report.console)
       << ", " << report.width << " &times; " << report.height << ", ";
  if (report.kept) {
    page << "kept from an earlier run";
  } else {
    char time[32];
    std::snprintf(time, sizeof time, "%.1f ms", report.milliseconds);
    page << time;
  }
  page << "</span></figcaption></figure>\n";
}

std::string Page(const fs::path& folder, const std::vector<ToolJob>& jobs,
                 const std::vector<ToolJobReport>& reports) {
  std::vector<std::string> sections(std::begin(kSectionOrder), std::end(kSectionOrder));
  std::size_t failed = 0;
  for (const ToolJobReport& report : reports) {
    failed += report.ok ? 0 : 1;
    bool known = std::find(sections.begin(), sections.end(), report.console) != sections.end();
    if (report.ok && !known) sections.push_back(report.console);
  }
  std::ostringstream page;
  page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
       << "<title>kivo: " << jobs.size() << " cartridges</title>\n<style>" << kStyle
       << "</style>\n</head>\n<body>\n<h1>Title screens</h1>\n<p class=\"summary\">"
       << jobs.size() - failed << " pictures, " << failed << " failed</p>\n";
  for (const std::string& section : sections) {
    std::ostringstream tiles;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      if (reports[i].ok && reports[i].console == section)
        WriteTile(tiles, folder, jobs[i], reports[i]);
    }
    if (tiles.tellp() == 0) continue;
    page << "<section>\n<h2>" << Html(section) << "</h2>\n<div class=\"tiles\">\n"
         << tiles.str() << "</div>\n</section>\n";
  }
  if (failed > 0) {
    page << "<section class=\"failures\">\n<h2>Failed</h2>\n<ul>\n";
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      if (reports[i].ok) continue;
      page << "<li>" << Html(jobs[i].input) << ": <span class=\"reason\">" << Html(reports[i].error)
           << "</span></li>\n";
    }
    page << "</ul>\n</section>\n";
  }
  page << "</body>\n</html>\n";
  return page.str();
}

}  // namespace

std::string ToolWriteGallery(const std::string& folder, const std::vector<ToolJob>& jobs,
                             const std::vector<ToolJobReport>& reports) {
  fs::path index = fs::path(folder) / "index.html";
  // Written beside and renamed over, so a browser never shows half a page.
  fs::path partial = fs::path(folder) / ".index.html.partial";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file << Page(folder, jobs, reports);
    file.close();
    if (!file) {
      std::error_code ignored;
      fs::remove(partial, ignored);
      return "cannot write " + index.string() + " (" + std::strerror(errno) + ")";
    }
  }
  std::error_code error;
  fs::rename(partial, index, error);
  if (error) return "cannot write " + index.string() + " (" + error.message() + ")";
  return "";
}
