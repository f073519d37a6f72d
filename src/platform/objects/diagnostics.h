#pragma once
// Sections of the state dump that the game adds (the shared state, the player, the inventory...).
// The program writes the engine's own sections and then every registered one.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

class Engine;

class Diagnostics {
 public:
  using Section = std::function<void(Engine&, nlohmann::json&)>;
  // A section of the same name replaces the earlier one.
  void Add(const std::string& name, Section section);
  void Fill(Engine& engine, nlohmann::json& out) const;

 private:
  std::vector<std::pair<std::string, Section>> sections_;
};
