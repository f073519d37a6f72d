#pragma once
// Where the game keeps its files: $XDG_DATA_HOME/blockyard, else ~/.local/share/blockyard.
#include <string>

std::string DataFolder();
std::string DefaultStorePath();  // DataFolder()/settings.db
// A screenshot file name from the local date and time: DataFolder()/screenshot-YYYYmmdd-HHMMSS.png
std::string TimestampedScreenshotPath();
