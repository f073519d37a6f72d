#pragma once
// Writing the program's output files (exports, screenshots, dumps) whole or not at all.
#include <functional>
#include <string>
#include <string_view>

// Replaces the file at `path` with what `write` puts into the temporary file it is given (a new
// file beside `path`): flushed to the disk and renamed over `path` only when `write` returns true
// and every write succeeded, so a failed or interrupted one leaves an earlier file whole. A target
// that exists and is not a regular file (a folder, a device) is refused before anything is
// written. On failure returns false with *error naming the file and the reason; the temporary file
// is removed.
bool ReplaceFile(const std::string& path, const std::function<bool(const std::string& temp)>& write,
                 std::string* error);
// ReplaceFile with these bytes.
bool WriteFileWhole(const std::string& path, std::string_view bytes, std::string* error);
// Whether the two paths name the same existing file, however each is spelt (links, "..").
bool SameFile(const std::string& a, const std::string& b);
