// From the command line's inputs to the list of jobs: folders walked, archives opened, and one
// picture path per cartridge that no other cartridge of the run shares.
//
// A folder's cartridges keep their place below it: FOLDER/a/b.nes gives OUT/a/b.png. An
// archive with one cartridge gives NAME.png beside where the archive would go; with several,
// one picture per cartridge under NAME/. Two cartridges of one folder that share a name
// without their endings (game.nes, game.gb) keep their endings (game.nes.png). Inputs that
// would still write one picture fail, each with a line naming the other.
#pragma once

#include <string>
#include <vector>

struct ToolJob {
  std::string input;   // the cartridge as the user knows it: a path, or ARCHIVE:ENTRY
  std::string file;    // the file on disk: the cartridge, or the archive holding `entry`
  std::string entry;   // the cartridge's path inside the archive; empty for a plain file
  std::string output;  // the picture to write; empty with --info
  std::string error;   // set when the job fails before it runs (a refused entry, a clash)
  bool keep = false;   // --skip-existing: the picture of an earlier run stays
};

struct ToolPlanOptions {
  std::string output;  // -o as given
  std::string format = "png";
  bool info = false;
  bool skipExisting = false;
};

struct ToolPlan {
  std::vector<ToolJob> jobs;
  bool toFolder = false;    // pictures go into `folder`, not to one named file
  std::string folder;       // the output folder (when toFolder)
  bool hasEntries = false;  // some job reads from an archive
};

ToolPlan ToolPlanJobs(const std::vector<std::string>& inputs, const ToolPlanOptions& options);
