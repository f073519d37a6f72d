#pragma once
// The real content folder copied into a fresh temporary folder, for a test to change a file of it;
// removed with everything in it when the test ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

class ContentCopy {
 public:
  explicit ContentCopy(const std::string& name)
      : dir_(std::filesystem::path(testing::TempDir()) /
             ("blockyard_content_" + name + "_" + std::to_string(getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::copy(BLOCKYARD_CONTENT_DIR, dir_, std::filesystem::copy_options::recursive);
  }
  ContentCopy(const ContentCopy&) = delete;
  ContentCopy& operator=(const ContentCopy&) = delete;
  ~ContentCopy() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string dir() const { return dir_.string(); }
  nlohmann::json Read(const std::string& file) const {
    std::ifstream in(dir_ / file);
    return nlohmann::json::parse(in);
  }
  void Write(const std::string& file, const nlohmann::json& j) const {
    std::ofstream(dir_ / file) << j.dump(1);
  }

 private:
  std::filesystem::path dir_;
};
