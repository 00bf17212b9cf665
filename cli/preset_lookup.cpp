/*
 * Turns the requested preset text into a path to read. Text with a slash, an empty or dot name,
 * and any path that already exists come back unchanged; other names are tried in each preset
 * folder in turn. The lookup and the listing in the error share one containment check, so a link
 * leading out of a folder is neither accepted nor offered.
 */
#include "preset_lookup.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "cli_error.h"
#include "command_folder.h"

namespace tonequiver::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kExtension = ".fxp";

// The shipped presets: in `presets/` beside the command (a build tree), then
// in the install folder.
std::vector<fs::path> presetFolders() {
  const CommandFolders folders = commandFolders(TONEQUIVER_PRESET_DIR_FROM_COMMAND);
  std::vector<fs::path> found;
  if (folders.beside) found.push_back(*folders.beside / "presets");
  if (folders.installed) found.push_back(*folders.installed);
  return found;
}

// `folder/file` when it is a regular file lying in `folder` itself once every
// link is resolved.
bool liesIn(const fs::path& folder, const std::string& file) {
  std::error_code error;
  // Resolving fails for a missing file, so absence also gives false.
  const fs::path found = fs::canonical(folder / file, error);
  if (error || !fs::is_regular_file(found, error)) return false;
  // Comparing the direct parent also rejects files in subfolders. The comparison runs before error
  // is read, so a folder that cannot be resolved gives false.
  return found.parent_path() == fs::canonical(folder, error) && !error;
}

std::string presetsIn(const std::vector<fs::path>& folders) {
  std::vector<std::string> names;
  for (const fs::path& folder : folders) {
    std::error_code error;
    // A folder that cannot be opened sets error and adds no names.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const fs::path& entry = it->path();
      if (entry.extension() == kExtension && liesIn(folder, entry.filename().string())) {
        names.push_back(entry.stem().string());
      }
    }
  }
  // Sorting puts equal names side by side for unique, so a preset present in both folders is
  // listed once.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names.empty() ? "none" : listAlternatives(names, " and ");
}

}  // namespace

std::string locatePreset(const std::string& requested) {
  std::error_code error;
  const bool bareName = requested.find('/') == std::string::npos && requested != "." &&
                        requested != ".." && !requested.empty();
  // A file of that name in the working directory wins over a shipped preset.
  if (!bareName || fs::exists(requested, error)) return requested;
  std::vector<std::string> files = {requested};
  // "Lead.v2" is also tried as "Lead.v2.fxp", while "Lead.fxp" is tried only as written.
  if (fs::path(requested).extension() != kExtension) files.push_back(requested + kExtension);
  const std::vector<fs::path> folders = presetFolders();
  std::vector<std::string> looked;
  for (const fs::path& folder : folders) {
    for (const std::string& file : files) {
      if (liesIn(folder, file)) return (folder / file).string();
    }
    looked.push_back(folder.string());
  }
  throw UsageError(
      "no preset file or shipped preset named '" + requested + "' (looked in " +
      (looked.empty() ? std::string("no preset folder") : listAlternatives(looked, " and ")) +
      "); the shipped presets are " + presetsIn(folders));
}

}  // namespace tonequiver::cli
