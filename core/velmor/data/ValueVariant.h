#pragma once

#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "velmor/Color.h"
#include "velmor/data/Variant.h"

namespace velmor::data {

// An empty list whose element type is not known (an empty JSON array reads as this).
struct empty_vector {
  friend bool operator==(empty_vector, empty_vector) { return true; }
};

// The variant through which typed values cross type-independent interfaces.
using ValueVariant = velmor::variant<bool, int, unsigned int, double, std::string, velmor::Color, empty_vector,
                                     std::vector<bool>, std::vector<int>, std::vector<unsigned int>,
                                     std::vector<double>, std::vector<std::string>>;

// JSON to variant: booleans, 32-bit integers (signed first, then unsigned), floating-point
// numbers, strings, and arrays chosen by their first element; anything else is undefined.
ValueVariant JsonToVariant(const rapidjson::Value& json);

// Variant to JSON, with strings copied into the allocator; a colour becomes "#rrggbbaa"; the
// undefined state, lists of unsigned integers and doubles that are NaN or infinite become null.
rapidjson::Value VariantToJson(const ValueVariant& variant, rapidjson::Value::AllocatorType& allocator);

// Whether two variants hold the same alternative with equal content: doubles and colour
// components compare as doubles (NaN never equal, 0.0 equal to -0.0), lists element by element.
// The undefined state and empty_vector equal nothing, not even themselves.
bool VariantEquals(const ValueVariant& a, const ValueVariant& b);

}  // namespace velmor::data
