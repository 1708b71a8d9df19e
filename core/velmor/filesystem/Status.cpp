#include "velmor/filesystem/Status.h"

#include <optional>

#include "velmor/logging/Log.h"

namespace velmor::filesystem {
namespace {

std::optional<Status> KnownStatus(int error) {
  if (error == 0) return Status::Success;
  switch (static_cast<std::errc>(error)) {
    case std::errc::operation_not_permitted:
    case std::errc::permission_denied:
    case std::errc::read_only_file_system: return Status::AccessDenied;
    case std::errc::no_such_file_or_directory: return Status::NotFound;
    case std::errc::io_error: return Status::DeviceError;
    case std::errc::device_or_resource_busy:
    case std::errc::text_file_busy: return Status::SharingViolation;
    case std::errc::file_exists:
    case std::errc::not_a_directory:
    case std::errc::is_a_directory:
    case std::errc::directory_not_empty: return Status::AlreadyExists;
    case std::errc::cross_device_link: return Status::NotSameDevice;
    case std::errc::invalid_argument: return Status::InvalidArgument;
    case std::errc::no_space_on_device:
    case std::errc::not_enough_memory:
    case std::errc::file_too_large: return Status::OutOfSpace;
    case std::errc::filename_too_long: return Status::NameTooLong;
    case std::errc::operation_canceled: return Status::Aborted;
    default: break;
  }
#ifdef EDQUOT
  if (error == EDQUOT) return Status::OutOfSpace;
#endif
  return std::nullopt;
}

}  // namespace

Status MapWindowsError(int error) { return KnownStatus(error).value_or(Status::Other); }

Status MapBoostError(const std::error_code& error, std::string_view function) {
  if (error.category() != std::generic_category() && error.category() != std::system_category()) {
    VELMOR_LOG_ERROR(Filesystem) << "Unhandled error category being received from boost";
    return Status::Other;
  }
  if (const auto status = KnownStatus(error.value())) return *status;
  VELMOR_LOG_ERROR(Filesystem) << "Failed to catch boost error code " << error.value() << " with category '"
                               << error.category().name() << "' when calling function '" << function << "'.";
  return Status::Other;
}

}  // namespace velmor::filesystem
