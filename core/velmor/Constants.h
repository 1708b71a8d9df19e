#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace velmor {

// Fixed texts and tables that several subsystems write or compare; one definition each, so that
// every writer and reader agrees. They are complete before the entry point runs and never
// change, so any thread may read them.

// Entry type names of the markers tag of an audio file.
inline constexpr std::string_view MARKER_TAG_COLOR = "COLOR";
inline constexpr std::string_view MARKER_TAG_CUE = "CUE";
inline constexpr std::string_view MARKER_TAG_LOOP = "LOOP";
inline constexpr std::string_view MARKER_TAG_FLIP = "FLIP";
inline constexpr std::string_view MARKER_TAG_BPMLOCK = "BPMLOCK";

// Endpoint paths: child names joined by the separator, with the index of a repeating child
// type in brackets.
inline constexpr std::string_view ENDPOINT_SEPARATOR = ".";
inline constexpr std::string_view ENDPOINT_INDEX_OPEN = "[";
inline constexpr std::string_view ENDPOINT_INDEX_CLOSE = "]";

// Asset-list URIs: the container's identifier or the percent-encoded space name completes
// the prefixes; the other two are whole URIs.
inline constexpr std::string_view ASSET_LIST_CONTAINER_URI_PREFIX = "assetlist://container/";
inline constexpr std::string_view ASSET_LIST_SPACE_URI_PREFIX = "assetlist://space/";
inline constexpr std::string_view ASSET_LIST_COMPOUND_URI = "assetlist://compound";
inline constexpr std::string_view ASSET_LIST_LIBRARY_URI = "assetlist://library";

// The three-state preference texts of the settings that may defer to the DJ program.
inline constexpr std::string_view TRI_STATE_PULL_FROM_DJ = "pull_from_dj";
inline constexpr std::string_view TRI_STATE_ENABLED = "enabled";
inline constexpr std::string_view TRI_STATE_DISABLED = "disabled";

// Files the program opens when it is handed them.
inline constexpr std::string_view PROJECT_FILE_EXTENSION = ".zod";
inline constexpr std::string_view PACK_FILE_EXTENSION = ".velmor-pack";

// Content files and the members of their metadata.
inline constexpr std::string_view DECK_PRESET_EXTENSION = ".velmor-deck";
inline constexpr std::string_view INSTRUMENT_EXTENSION = ".velmor-instrument";
inline constexpr std::string_view DECK_TYPE_SUFFIX = "_deck";  // a deck's type + this = its asset type
inline constexpr std::string_view CONTENT_METADATA_KEY = "metadata";
inline constexpr std::string_view CONTENT_NAME_KEY = "name";
inline constexpr std::string_view CONTENT_TYPE_KEY = "type";

// Attribute keys of content metadata with their attribute numbers, in both directions; both
// directions come from one list, so they cannot disagree.
struct AttributeMap {
  std::map<std::string, std::int32_t, std::less<>> numberByKey;
  std::map<std::int32_t, std::string> keyByNumber;
};
// The attributes the deck and instrument metadata delegates read and write.
extern const AttributeMap DECK_AND_INSTRUMENT_ATTRIBUTES;
// The attributes the serialisation of content files reads and writes.
extern const AttributeMap CONTENT_FILE_ATTRIBUTES;

// Length index to length in beats: entry i is 2 to the power (i - 4), for i from 0 to 10.
extern const std::map<std::int32_t, double> BEAT_DIVISIONS;

// The DJ program's on-disk library: file and folder names, header texts and markers.
inline constexpr std::string_view DJ_DATABASE_FILE = "database V2";
inline constexpr std::wstring_view DJ_DATABASE_SUFFIX = L" V2";
inline constexpr std::string_view DJ_IMPORT_DATABASE_NAME = "dbv2-import";
inline constexpr std::string_view CRATE_FILE_EXTENSION = ".crate";
inline constexpr std::string_view SMART_CRATE_FILE_EXTENSION = ".scrate";
inline constexpr std::string_view CRATE_NAME_SEPARATOR = "%%";
inline constexpr std::string_view CRATE_HIERARCHY_SEPARATOR = "\xE2\x89\xAB\xE2\x89\xAB";  // two U+226B
inline constexpr std::string_view CRATE_FOLDER = "Subcrates";
inline constexpr std::string_view SMART_CRATE_FOLDER = "SmartCrates";
inline constexpr std::string_view TEMPORARY_CRATE_FOLDER = "Subcr.tmp";
inline constexpr std::string_view TEMPORARY_SMART_CRATE_FOLDER = "SmartCr.tmp";
inline constexpr std::string_view CRATE_WORD = "crate";
inline constexpr std::string_view CRATE_ORDER_FILE = "neworder.pref";
inline constexpr std::string_view WINDOW_PREFERENCE_FILE = "window.pref";
inline constexpr std::string_view DJ_DATABASE_HEADER_VERSION = "2.0/Velmor Brondel LIVE Database";
inline constexpr std::string_view CRATE_HEADER_VERSION = "1.0/Velmor BrondelLive Crate";
inline constexpr std::string_view SMART_CRATE_HEADER_VERSION = "1.0/Velmor BrondelLive Smart Crate";
inline constexpr std::string_view EXPORT_TEMPORARY_SUFFIX = "-export.tmp";
inline constexpr std::string_view BIT_RATE_UNIT = "kbps";
inline constexpr std::string_view THOUSANDS_UNIT = "k";
inline constexpr std::string_view EXPORT_BACKUP_FOLDER = "Export Backups";
inline constexpr std::string_view OLD_FILE_SUFFIX = ".old";
inline constexpr std::string_view VIDEO_FOLDER = "Videos";
inline constexpr std::string_view RECORD_START_MARKER = "begin record";
inline constexpr std::string_view RECORD_END_MARKER = "end record";
inline constexpr std::string_view DJ_FILE_WARNING = "This file may not work correctly when loaded.";

}  // namespace velmor
