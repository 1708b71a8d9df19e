#include "velmor/audio/FileInMemory.h"

#include <gtest/gtest.h>

#include <future>
#include <numeric>
#include <vector>

#include "velmor/audio/ByteSource.h"

namespace velmor::audio {
namespace {

using namespace std::chrono_literals;

std::chrono::steady_clock::time_point Soon() { return std::chrono::steady_clock::now() + 10s; }

std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

TEST(FileInMemoryTest, WritesAcrossBlockBordersReadBackWhole) {
  const auto bytes = Pattern(2'500'001);
  FileInMemory file;
  file.SetSize(bytes.size());
  // One byte, a write that ends one short of the first border, then the rest.
  file.Write(bytes.data(), 1, 0);
  file.Write(bytes.data() + 1, 999'998, 1);
  EXPECT_FALSE(file.IsComplete());
  file.Write(bytes.data() + 999'999, bytes.size() - 999'999, 999'999);
  EXPECT_TRUE(file.IsComplete());
  std::vector<std::uint8_t> back(bytes.size());
  EXPECT_EQ(file.Read(0, back.data(), back.size(), Soon()), bytes.size());
  EXPECT_EQ(back, bytes);
}

TEST(FileInMemoryTest, WritePastTheLengthIsIgnoredAndReadsStopAtTheLength) {
  FileInMemory file;
  file.SetSize(10);
  const auto bytes = Pattern(11);
  file.Write(bytes.data(), 11, 0);
  EXPECT_EQ(file.GetWrittenCount(), 0u);
  file.Write(bytes.data(), 4, 8);
  EXPECT_EQ(file.GetWrittenCount(), 0u);
  file.Write(bytes.data(), 10, 0);
  std::vector<std::uint8_t> back(20, 0xEE);
  EXPECT_EQ(file.Read(4, back.data(), back.size(), Soon()), 6u);
  EXPECT_EQ(back[6], 0xEE);
  EXPECT_EQ(file.Read(10, back.data(), 1, Soon()), 0u);
  EXPECT_EQ(file.Read(~std::uint64_t{0}, back.data(), 1, Soon()), 0u);
}

TEST(FileInMemoryTest, WriteBeforeSetSizeIsIgnored) {
  FileInMemory file;
  const auto bytes = Pattern(4);
  file.Write(bytes.data(), 4, 0);
  EXPECT_EQ(file.GetWrittenCount(), 0u);
  EXPECT_FALSE(file.IsComplete());
}

TEST(FileInMemoryTest, ReaderWaitsForTheBytesItNeeds) {
  const auto bytes = Pattern(3'000'000);
  auto file = std::make_shared<FileInMemory>();
  file->SetSize(bytes.size());
  auto source = OpenMemoryByteSource(file);
  ASSERT_TRUE(source->Seek(1'500'000));
  auto reader = std::async(std::launch::async, [&] {
    std::vector<std::uint8_t> back(1'000'000);
    const auto n = source->Read(back.data(), back.size());
    back.resize(static_cast<std::size_t>(n));
    return back;
  });
  for (std::size_t offset = 0; offset < bytes.size(); offset += 100'000) {
    EXPECT_EQ(reader.wait_for(0s), std::future_status::timeout) << "read before its bytes arrived";
    file->Write(bytes.data() + offset, 100'000, offset);
    if (offset + 100'000 >= 2'500'000) break;
  }
  const auto back = reader.get();
  EXPECT_TRUE(std::equal(back.begin(), back.end(), bytes.begin() + 1'500'000));
  EXPECT_EQ(back.size(), 1'000'000u);
}

TEST(FileInMemoryTest, CancelAndDeadlineEndAWaitWithWhatArrived) {
  FileInMemory file;
  file.SetSize(100);
  const auto bytes = Pattern(40);
  file.Write(bytes.data(), 40, 0);
  std::vector<std::uint8_t> back(100);
  EXPECT_EQ(file.Read(0, back.data(), 100, std::chrono::steady_clock::now() + 20ms), 40u);
  auto reader = std::async(std::launch::async, [&] { return file.Read(30, back.data(), 70, Soon()); });
  file.Cancel();
  EXPECT_EQ(reader.get(), 10u);
}

TEST(FileInMemoryTest, OutOfOrderWritesReadUnwrittenBytesAsZero) {
  FileInMemory file;
  file.SetSize(3'000'000);
  const auto bytes = Pattern(10);
  file.Write(bytes.data(), 10, 2'000'000);
  std::vector<std::uint8_t> back(10, 0xEE);
  EXPECT_EQ(file.Read(0, back.data(), 10, Soon()), 10u);
  EXPECT_EQ(back, std::vector<std::uint8_t>(10, 0));
}

TEST(FileInMemoryTest, ExtensionIsKeptUpperCased) {
  FileInMemory file;
  file.SetExtension("flac");
  EXPECT_EQ(file.GetExtension(), "FLAC");
}

}  // namespace
}  // namespace velmor::audio
