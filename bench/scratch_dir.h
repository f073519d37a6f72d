#pragma once
// A scratch folder of the benchmark program's own under the system's temporary folder, made on
// first use (the program stops when it cannot be made); the program removes it at its end.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::filesystem::path& ScratchDir(const char* prefix) {
  static const std::filesystem::path dir = [prefix] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    return std::filesystem::path(pattern);
  }();
  return dir;
}
