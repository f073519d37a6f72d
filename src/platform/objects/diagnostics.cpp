/*
 * Keeps the named dump sections in the order they were first added, and on each fill gives every
 * one a fresh JSON object to write.
 */
#include "platform/objects/diagnostics.h"

#include <nlohmann/json.hpp>

void Diagnostics::Add(const std::string& name, Section section) {
  for (auto& [n, s] : sections_) {
    if (n == name) {
      s = std::move(section);
      return;
    }
  }
  sections_.emplace_back(name, std::move(section));
}

void Diagnostics::Fill(Engine& engine, nlohmann::json& out) const {
  for (const auto& [name, section] : sections_) {
    nlohmann::json part = nlohmann::json::object();
    section(engine, part);
    out[name] = std::move(part);
  }
}
