#pragma once
// Floats in the state dump.
#include <nlohmann/json.hpp>

// A float as the JSON number of its shortest saved text (1.6f dumps as 1.6, not 1.6000000238).
// NaN and the infinities, which JSON numbers lack, dump as the strings "NaN", "Infinity" and
// "-Infinity", so a corrupted value shows instead of passing for 0.
nlohmann::json JsonFloat(float v);
