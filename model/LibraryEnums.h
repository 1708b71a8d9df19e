#pragma once

#include <cstdint>

// The enumerations that the library group stores or passes on. Their enumerators belong to
// the library and analysis code that gives them meaning; the group only carries the numbers.

namespace velmor::library {

// 0 while no export to the DJ program's library runs, 1 while one runs.
enum class DjLibraryExportType : std::int32_t;
// The state of the iTunes library import; 0 when idle.
enum class ItunesLibraryState : std::int32_t;

}  // namespace velmor::library

namespace velmor::analysis {

// 0: no constraint (40 to 185 BPM); 1 to 5: the ranges starting at 58, 68, 78, 88 and 98 BPM.
enum class BpmRange : std::int32_t;

}  // namespace velmor::analysis
