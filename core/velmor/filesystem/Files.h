#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "velmor/filesystem/Status.h"

namespace velmor::filesystem {

// Every function reports failure through its result and its log lines, never by exception.

bool Exists(std::string_view path);  // anything, a symbolic link itself included
bool IsRegularFile(std::string_view path);
bool IsDirectory(std::string_view path);
// Whether a file can be created in the folder (tried with a temporary file).
bool IsDirectoryWritable(std::string_view path);

bool CreateDirectories(std::string_view path);
bool Remove(std::string_view path);     // a file, a link or an empty folder
bool RemoveAll(std::string_view path);  // never follows symbolic links; true when gone

enum class DeleteMode { Recursive = 0, OnlyWhenEmpty = 1 };
// True when nothing is at the path afterwards. A file or a symbolic link there is left alone
// and gives false.
bool DeleteDirectory(std::string_view path, DeleteMode mode);

using CancelQuery = std::function<bool()>;
using ProgressReceiver = std::function<void(double fraction)>;
using CopyFunction = std::function<Status(const std::string& source, const std::string& temporary)>;

// Copies a regular file to a destination that must not exist: into a temporary name in the
// destination's folder first, then renamed without replacing anything, so the destination
// exists complete or not at all.
Status DuplicateFile(std::string_view source, std::string_view destination, const CopyFunction& copy);
Status DuplicateFile(std::string_view source, std::string_view destination, const CancelQuery& cancel,
                     const ProgressReceiver& progress);
// Copies a regular file in chunks to a destination that must not exist, with progress and
// cancellation (Aborted), keeping its permissions and modification time; a destination that
// did not complete is removed. Anything but a regular file (a FIFO, a device) is refused
// without waiting on it: NotFound, logged.
Status CopyFileWithProgress(const std::string& source, const std::string& destination, const CancelQuery& cancel,
                            const ProgressReceiver& progress);
// Renames within one file system; an existing file at the destination is replaced.
Status RenameFile(std::string_view source, std::string_view destination);
// Moves a file to a destination that must not exist; across file systems by copy and delete.
// A source that cannot be deleted after its copy fails the move with that error (logged); the
// copy is left in place.
Status MoveFile(std::string_view source, std::string_view destination, const CancelQuery& cancel,
                const ProgressReceiver& progress);

std::string ReadFile(std::string_view path);
// Replaces the file atomically: a temporary file in the same folder is written, flushed,
// synced and renamed over it, so a crash or a full disk never leaves a truncated file. The file
// gets `permissions` when given (for secrets), else it keeps the mode of the file it replaces;
// the temporary file is never more open than that, not even for a moment.
bool WriteFile(std::string_view path, std::string_view text,
               std::optional<std::filesystem::perms> permissions = std::nullopt);
std::ifstream OpenInputStream(std::string_view path, std::ios::openmode mode = std::ios::in | std::ios::binary);
std::ofstream OpenOutputStream(std::string_view path, std::ios::openmode mode = std::ios::out | std::ios::binary);

std::uint64_t GetFileSize(std::string_view path);
std::int64_t GetAvailableSpace(std::string_view path);

}  // namespace velmor::filesystem
