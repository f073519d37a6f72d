#pragma once
// Where the game keeps its files: $XDG_DATA_HOME/blockyard, else ~/.local/share/blockyard.
// Where it finds its own: the share/blockyard folder beside the program's bin folder.
#include <functional>
#include <string>

// The data folder by the XDG rules: $XDG_DATA_HOME/blockyard when that is an absolute path (a
// relative one is ignored), else HOME/.local/share/blockyard, with the password database's home
// when HOME is unset or empty. "" when there is no home at all. Null stands for unset.
std::string DataFolderFrom(const char* xdgDataHome, const char* home, const std::string& userHome);
// The same for this process: its environment and its user's entry (getpwuid).
std::string DataFolder();
std::string DefaultStorePath();  // DataFolder()/settings.db, "" without a data folder
// `stem` + `ext` in `dir`, or the first of stem-2, stem-3 ... whose name is not `taken` (given
// the whole path without the extension, so that a recording's store beside it counts too).
std::string FreePath(const std::string& dir, const std::string& stem, const std::string& ext,
                     const std::function<bool(const std::string& base)>& taken);
// A screenshot file name from the local date and time: DataFolder()/screenshot-YYYYmmdd-HHMMSS.png
// (-2, -3 ... after the time when that second has one already).
std::string TimestampedScreenshotPath();
// The same for a recording (F10): DataFolder()/recording-YYYYmmdd-HHMMSS.txt, whose starting store
// is beside it as recording-...-store.db; a name is free when neither file is there.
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
