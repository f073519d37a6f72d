#include "platform/store/json_float.h"

#include <cmath>

#include "platform/store/number_text.h"

nlohmann::json JsonFloat(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  // Read the decimal text back as a double so the dump shows the short form.
  return ParseDouble(FormatFloat(v)).value_or(static_cast<double>(v));
}
