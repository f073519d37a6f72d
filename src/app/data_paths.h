#pragma once
// Where the game keeps its files: $XDG_DATA_HOME/blockyard, else ~/.local/share/blockyard.
// Where it finds its own: the share/blockyard folder beside the program's bin folder.
#include <string>

std::string DataFolder();
std::string DefaultStorePath();  // DataFolder()/settings.db
// A screenshot file name from the local date and time: DataFolder()/screenshot-YYYYmmdd-HHMMSS.png
std::string TimestampedScreenshotPath();
// The same for a recording (F10): DataFolder()/recording-YYYYmmdd-HHMMSS.txt
std::string TimestampedRecordingPath();
// A path as the player is shown it: the home folder as "~".
std::string ShownPath(const std::string& path);

// The folder that holds the running program (symbolic links resolved), or "" when the system
// cannot say.
std::string ExecutableFolder();

// The game's read-only files, found from the program's folder: <exeDir>/../share/blockyard. An
// installed tree has the content and the font link there; the build tree has the same layout,
// with links to the source tree's content and to the system font (made when CMake configures).
struct GameFiles {
  std::string contentDir;  // "" when none was found
  std::string fontPath;    // the shared folder's font, else the system font
  std::string searched;    // where the content was looked for, for a message
};

// `contentOverride` (--content) wins when not empty; otherwise the content folder is the one
// beside the program, if it holds catalogue.json.
GameFiles FindGameFiles(const std::string& exeDir, const std::string& contentOverride);
