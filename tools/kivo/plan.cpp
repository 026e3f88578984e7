// Walking inputs and naming pictures.
#include "plan.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "archives.h"
#include "image_file.h"
#include "picture.h"

namespace fs = std::filesystem;

namespace {

// A cartridge found among the inputs, before its picture is named.
struct Found {
  ToolJob job;
  fs::path folder;    // relative folder of its picture under the output folder
  std::string stem;   // picture name when no neighbour shares it
  std::string whole;  // picture name when one does: the name with its ending
};

// With the error_code overload a missing or unreadable path answers false instead of throwing.
// ToolPlanJobs then treats it as a plain file.
bool IsDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// Takes the file without looking at it. AddFolder filters beforehand, but a file named on the
// command line gets a job whatever it is, so its failure can be reported.
void AddFile(const fs::path& path, const fs::path& folder, std::vector<Found>& found) {
  Found cartridge;
  cartridge.job.input = cartridge.job.file = path.string();
  cartridge.folder = folder;
  cartridge.stem = path.stem().string();
  cartridge.whole = path.filename().string();
  found.push_back(cartridge);
}

void AddArchive(const fs::path& path, const fs::path& folder, std::vector<Found>& found) {
  ToolArchiveListing listing = ToolListArchive(path.string());
  // A failure becomes an entry of its own, so it stays in the job list. Its `entry` and `file`
  // stay empty, and NamePictures gives it no output.
  auto failed = [&](const std::string& input, const std::string& error) {
    Found entry;
    entry.job.input = input;
    entry.job.error = error;
    found.push_back(entry);
  };
  if (listing.error.empty() && listing.cartridges.empty() && listing.refused.empty()) {
    listing.error = "no cartridge inside";
  }
  if (!listing.error.empty()) return failed(path.string(), listing.error);
  std::string name = ToolArchivePictureName(path.string());
  // Refused entries count too. An archive with one good and one refused cartridge still gets its
  // own folder, as it would if both were good.
  bool alone = listing.cartridges.size() + listing.refused.size() == 1;
  for (const std::string& inner : listing.cartridges) {
    Found entry;
    entry.job.input = path.string() + ":" + inner;
    entry.job.file = path.string();
    entry.job.entry = inner;
    // For an archive in folder a holding x/b.nes among others, the picture's folder is a/NAME/x
    // and its stem is b. Alone in the archive, the same cartridge goes to a and is called NAME.
    entry.folder = alone ? folder : folder / name / fs::path(inner).parent_path();
    entry.stem = alone ? name : fs::path(inner).stem().string();
    entry.whole = alone ? path.filename().string() : fs::path(inner).filename().string();
    found.push_back(entry);
  }
  for (const ToolArchiveRefusal& refusal : listing.refused) {
    failed(path.string() + ":" + refusal.entry, refusal.reason);
  }
}

// Cartridges and archives of a folder and its subfolders, in name order.
void AddFolder(const fs::path& root, std::vector<Found>& found) {
  std::vector<fs::path> files;
  std::error_code error;
  // A root that cannot be opened gives an empty range through `error`, hence no jobs.
  for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
    if (entry.is_regular_file(error)) files.push_back(entry.path());
  }
  // Directory iteration has no defined order; sorting makes the job order repeatable.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    // ROOT/a/b.nes gives "a", and a file directly in ROOT gives an empty path, which adds nothing
    // when paths are joined.
    fs::path folder = file.lexically_relative(root).parent_path();
    if (ToolIsArchiveName(file.string())) {
      AddArchive(file, folder, found);
    } else if (ToolLooksLikeCartridge(file.string())) {
      AddFile(file, folder, found);
    }
  }
}

void NamePictures(std::vector<Found>& found, const ToolPlan& plan, const ToolPlanOptions& options) {
  // Counts each folder and stem pair over the whole list before any name is given, because the
  // first of two neighbours must already know about the second.
  std::map<std::pair<fs::path, std::string>, int> sharing;
  for (const Found& cartridge : found) ++sharing[{cartridge.folder, cartridge.stem}];
  for (Found& cartridge : found) {
    if (!cartridge.job.error.empty() || options.info) continue;
    // Reached only with at most one entry, since ToolPlanJobs sets toFolder for more, so the named
    // file has a single writer.
    if (!plan.toFolder) {
      cartridge.job.output = options.output;
      continue;
    }
    bool shared = sharing[{cartridge.folder, cartridge.stem}] > 1;
    // The format is appended as text, not swapped in for an ending. game.nes and game.gb count 2
    // for "game" and become game.nes.png and game.gb.png.
    std::string name = (shared ? cartridge.whole : cartridge.stem) + "." + options.format;
    cartridge.job.output = (fs::path(plan.folder) / cartridge.folder / name).string();
  }
}

// Fails every job whose picture another job would write, or whose picture path passes through
// another's picture (an archive folder named like a picture), so no picture is overwritten.
void RefuseClashes(std::vector<ToolJob>& jobs, const std::string& folder) {
  // Jobs by picture path. Jobs that have already failed, and those without an output, write
  // nothing and so cannot clash.
  std::map<std::string, std::vector<std::size_t>> writers;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (jobs[i].error.empty() && !jobs[i].output.empty()) writers[jobs[i].output].push_back(i);
  }
  // Keyed by job, so each job gets one message even if it clashes several times; the last clash
  // found is the one named.
  std::map<std::size_t, std::string> clashes;
  for (const auto& [output, users] : writers) {
    for (std::size_t i : users) {
      for (std::size_t other : users) {
        if (other != i) clashes[i] = jobs[other].input;
      }
    }
    // Climbs from the picture's folder towards the output folder. With OUT/x.png and
    // OUT/x.png/a.png planned, the second path climbs to OUT/x.png, finds its writer, and both
    // sides fail. The has_relative_path test ends the climb at an empty path or a root.
    for (fs::path up = fs::path(output).parent_path();
         up.has_relative_path() && up != fs::path(folder); up = up.parent_path()) {
      auto blocking = writers.find(up.string());
      if (blocking == writers.end()) continue;
      for (std::size_t i : users) clashes[i] = jobs[blocking->second.front()].input;
      for (std::size_t i : blocking->second) clashes[i] = jobs[users.front()].input;
    }
  }
  for (const auto& [i, other] : clashes) {
    jobs[i].error = "its picture " + jobs[i].output + " clashes with the one of " + other +
                    "; rename one of them or picture them in separate runs";
  }
}

// A picture of an earlier run, whole enough to show its size; anything else is replaced.
bool IsPicture(const std::string& path) {
  std::error_code error;
  int width = 0, height = 0;
  return fs::is_regular_file(path, error) && ToolReadPictureSize(path, width, height) &&
         width > 0 && height > 0;
}

}  // namespace

ToolPlan ToolPlanJobs(const std::vector<std::string>& inputs, const ToolPlanOptions& options) {
  ToolPlan plan;
  std::vector<Found> found;
  bool anyFolder = false;
  for (const std::string& input : inputs) {
    // Tested before the archive name, so a folder named like an archive is walked.
    if (IsDirectory(input)) {
      anyFolder = true;
      AddFolder(input, found);
    } else if (ToolIsArchiveName(input)) {
      AddArchive(input, "", found);
    } else {
      AddFile(input, "", found);
    }
  }
  // One file with an -o that is not an existing folder is the case that writes to exactly that
  // path. Failed entries count towards the size, and a folder input means folder output even if it
  // held a single cartridge.
  plan.toFolder = !options.info && (found.size() > 1 || anyFolder || options.output.empty() ||
                                    IsDirectory(options.output));
  plan.folder = options.output.empty() ? "." : options.output;
  NamePictures(found, plan, options);
  for (Found& cartridge : found) {
    plan.hasEntries = plan.hasEntries || !cartridge.job.entry.empty();
    plan.jobs.push_back(cartridge.job);
  }
  // Must come after naming, which fills the outputs, and before `keep` is decided, so that a
  // clashing job is reported as failed instead of being kept.
  RefuseClashes(plan.jobs, plan.folder);
  for (ToolJob& job : plan.jobs) {
    job.keep =
        options.skipExisting && job.error.empty() && !job.output.empty() && IsPicture(job.output);
  }
  return plan;
}
