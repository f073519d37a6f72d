#include "platform/objects/diagnostics.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/store/number_text.h"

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

nlohmann::json JsonFloat(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  // Read the decimal text back as a double so the dump shows the short form.
  return ParseDouble(FormatFloat(v)).value_or(static_cast<double>(v));
}
