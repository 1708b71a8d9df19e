#include "velmor/os/QuitSignals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

namespace velmor::os {
namespace {

bool Readable(int descriptor) {
  pollfd entry{descriptor, POLLIN, 0};
  return ::poll(&entry, 1, 0) == 1;
}

TEST(QuitSignalsTest, InterruptAndTerminateBecomeReadableAndNothingElse) {
  QuitSignals signals;
  ASSERT_TRUE(signals.IsValid());
  EXPECT_FALSE(Readable(signals.ReadDescriptor()));
  ASSERT_EQ(std::raise(SIGTERM), 0);
  ASSERT_EQ(std::raise(SIGINT), 0);
  ASSERT_TRUE(Readable(signals.ReadDescriptor()));
  EXPECT_EQ(signals.Drain(), 2);
  EXPECT_FALSE(Readable(signals.ReadDescriptor()));
  // A peer that went away makes writes fail instead of ending the process.
  ASSERT_EQ(std::raise(SIGPIPE), 0);
}

TEST(QuitSignalsTest, TheEarlierHandlersComeBack) {
  static volatile std::sig_atomic_t seen = 0;
  const auto previous = std::signal(SIGTERM, [](int) { seen = 1; });
  { QuitSignals signals; }
  ASSERT_EQ(std::raise(SIGTERM), 0);
  EXPECT_EQ(seen, 1);
  std::signal(SIGTERM, previous);
}

}  // namespace
}  // namespace velmor::os
