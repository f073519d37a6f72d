#pragma once
// Writing the program's output files (exports, screenshots, dumps) whole or not at all.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Replaces the file at `path` with what `write` puts into the temporary file it is given (a new
// file beside `path`, ".NAME.blockyard-tmp-PID"): flushed to the disk and renamed over `path` only
// when `write` returns true and every write succeeded, so a failed or interrupted one leaves an
// earlier file whole. A target that exists and is not a regular file (a folder, a device) is
// refused before anything is written. On failure returns false with *error naming the file and the
// reason; the temporary file is removed.
bool ReplaceFile(const std::string& path, const std::function<bool(const std::string& temp)>& write,
                 std::string* error);
// ReplaceFile with these bytes.
bool WriteFileWhole(const std::string& path, std::string_view bytes, std::string* error);
// The whole file, or none when it cannot be read or holds more than `limit` bytes (*tooLarge
// then; a device such as /dev/zero never ends).
std::optional<std::string> ReadFileAtMost(const std::string& path, size_t limit, bool* tooLarge);
// Whether the two paths name the same existing file, however each is spelt (links, "..").
bool SameFile(const std::string& a, const std::string& b);
// Which of a store's own files the path names, however either is spelt (links, ".."), and whether
// or not that file exists yet: "the store itself", its write-ahead log, shared memory, journal or
// lock ("<store>-wal", "-shm", "-journal", ".lock"), or a kept copy of a damaged store or save
// ("<store>.damaged-..."). Empty when it names none of them, or when `store` is empty.
std::string StoreFileAt(const std::string& path, const std::string& store);
// Removes the temporary files that ReplaceFile left in `folder` (empty: the current folder) when
// its process was killed: those whose process is no longer running.
void RemoveStaleTemporaries(const std::string& folder);
