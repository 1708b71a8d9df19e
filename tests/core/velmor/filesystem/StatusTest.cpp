#include <gtest/gtest.h>

#include <cerrno>
#include <future>

#include "support/LogCapture.h"
#include "velmor/filesystem/Status.h"

namespace velmor::filesystem {
namespace {

using logging::Severity;
using logging::channel::Filesystem;

TEST(Status, SystemErrorsMapBySymbol) {
  const struct {
    int error;
    Status status;
  } cases[] = {{0, Status::Success},          {EPERM, Status::AccessDenied},        {EACCES, Status::AccessDenied},
               {EROFS, Status::AccessDenied}, {ENOENT, Status::NotFound},          {EIO, Status::DeviceError},
               {EBUSY, Status::SharingViolation}, {ETXTBSY, Status::SharingViolation},
               {EEXIST, Status::AlreadyExists}, {ENOTDIR, Status::AlreadyExists},  {EISDIR, Status::AlreadyExists},
               {ENOTEMPTY, Status::AlreadyExists}, {EXDEV, Status::NotSameDevice}, {EINVAL, Status::InvalidArgument},
               {ENOSPC, Status::OutOfSpace},  {EDQUOT, Status::OutOfSpace},        {ENAMETOOLONG, Status::NameTooLong},
               {ECANCELED, Status::Aborted},  {ELOOP, Status::Other}};
  for (const auto& c : cases) {
    EXPECT_EQ(MapWindowsError(c.error), c.status) << c.error;
    EXPECT_EQ(MapBoostError(std::error_code(c.error, std::generic_category()), "Test"),
              c.error == ELOOP ? Status::Other : c.status);
  }
}

TEST(Status, UnknownErrorsAreLoggedAsErrors) {
  testing::LogCapture capture;
  testing::ErrorHookRecorder hook;
  EXPECT_EQ(MapBoostError(std::error_code(ELOOP, std::system_category()), "DuplicateFile"), Status::Other);
  EXPECT_TRUE(capture.Contains(Filesystem, Severity::Error,
                               "Failed to catch boost error code " + std::to_string(ELOOP) +
                                   " with category 'system' when calling function 'DuplicateFile'."));
  EXPECT_EQ(MapBoostError(std::make_error_code(std::future_errc::no_state), "X"), Status::Other);
  EXPECT_TRUE(capture.Contains(Filesystem, Severity::Error, "Unhandled error category being received from boost"));
  EXPECT_EQ(hook.Calls(), 2);
}

}  // namespace
}  // namespace velmor::filesystem
