#pragma once

#include <string>
#include <string_view>

namespace velmor::filesystem {

// The system's text for an errno value.
std::string GetWindowsErrorText(int error);

// Hidden files are those whose names begin with ".".
bool IsHidden(std::string_view path, std::string& error);
bool IsHidden(std::string_view path);  // logs a failure as a warning
// True when the item is hidden; an item whose name does not begin with "." cannot be hidden
// without renaming it, so that fails with a text.
bool SetHidden(std::string_view path, std::string& error);

bool IsReadable(std::string_view path);
// A folder, or a file that has a write permission bit and may be written.
bool IsWritable(std::string_view path);

// Shows the item in the file manager, else opens its folder.
bool RevealInExplorer(std::string_view path);
// Gives the folder a custom icon through the Icon key of its ".directory" desktop entry,
// keeping every other line there; false, leaving the entry alone, when it cannot be read.
bool SetFolderIcon(std::string_view folder, std::string_view iconFile);
// Moves the item to the freedesktop trash. When no trash can take it, fails and logs;
// nothing is ever deleted.
bool SendToRecycleBin(std::string_view path);

}  // namespace velmor::filesystem
