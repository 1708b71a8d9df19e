#pragma once

// Every value type of the data tree: the typed value template with the traits of each type.
//   bool, int, unsigned int, double, float, std::string, std::vector<std::string>, Id, BatchCount
//   every enumeration, velmor::Color, audio::TriggerRange, unsigned short
//   std::vector of double, int, bool, unsigned int, std::pair<double, double>, Color, Id
//   std::unordered_set<Id>

#include "velmor/data/DataValue.h"
#include "velmor/data/ListValueTraits.h"
#include "velmor/data/ValueTypeTraits.h"
