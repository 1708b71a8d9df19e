#include <gtest/gtest.h>

#include <string>

#include "support/LogCapture.h"
#include "velmor/format/SampleLocations.h"

namespace velmor::tidewheel {
namespace {

using logging::Severity;
namespace channel = logging::channel;

TEST(SampleLocationsTest, PathsAreStoredInTheFormOfTheFolderThatHoldsThem) {
  struct Case {
    const char* path;
    const char* contentFolder;
    const char* projectDirectory;
    const char* location;
  };
  const Case cases[] = {
      {"C:/Users/Me/Kick 1.wav", "C:/Content/", "D:/Projects/Song/", "file:///C:/Users/Me/Kick%201.wav"},
      {"D:/Projects/Song/Samples/Snare.wav", "C:/Content/", "D:/Projects/Song/", "./Samples/Snare.wav"},
      {"C:/Content/Packs/Drums/Kick.wav", "C:/Content", "", "content:///Packs/Drums/Kick.wav"},
      {"/home/me/Kick 1.wav", "/home/me/Music/Content/", "/home/me/Song/", "file:///home/me/Kick%201.wav"},
      {"/home/me/Song/Kick(1).wav", "", "/home/me/Song", "./Kick%281%29.wav"},
      {"/home/me/Song/K\xC3\xBC" "ck.wav", "", "/home/me/Song/", "./K%C3%BCck.wav"},
      // A project kept inside the content folder stores its samples as content.
      {"/c/Content/Projects/Song/Kick.wav", "/c/Content", "/c/Content/Projects/Song/", "content:///Projects/Song/Kick.wav"},
      // Folders match as whole components, never as a part of a name or of a longer path.
      {"/c/Content2/Kick.wav", "/c/Content", "/c/Content", "file:///c/Content2/Kick.wav"},
      {"/backup/home/Song/Kick.wav", "", "/home/Song/", "file:///backup/home/Song/Kick.wav"},
      {"/home/Song/../Other/Kick.wav", "", "/home/Song/", "file:///home/Song/../Other/Kick.wav"},
      {"/c/Content", "/c/Content", "", "file:///c/Content"},
      // Empty folders match nothing.
      {"/x/Kick.wav", "", "", "file:///x/Kick.wav"},
      // Paths already relative are only encoded.
      {"./Samples/Kick 1.wav", "/c/Content", "/home/Song/", "./Samples/Kick%201.wav"},
      {"../Shared/Hat.wav", "", "/home/Song/", "../Shared/Hat.wav"},
      {"", "/c/Content", "/home/Song/", ""},
      {"/x/\xFF.wav", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(SamplePathToUri(c.path, c.contentFolder, c.projectDirectory), c.location);
  }
}

TEST(SampleLocationsTest, LocationsResolveAgainstTheReadersFolders) {
  struct Case {
    const char* location;
    const char* projectDirectory;
    const char* contentFolder;
    const char* path;
  };
  const Case cases[] = {
      {"file:///C:/Users/Me/Kick%201.wav", "D:/Projects/Song/", "C:/Content/", "C:/Users/Me/Kick 1.wav"},
      {"./Samples/Snare.wav", "E:/Moved/Song/", "C:/Content/", "E:/Moved/Song/Samples/Snare.wav"},
      {"content:///Packs/Drums/Kick.wav", "", "F:/Other", "F:/Other/Packs/Drums/Kick.wav"},
      {"content:///Packs/Kick.wav", "", "C:/Content/", "C:/Content/Packs/Kick.wav"},
      {"./Samples/Kick%201.wav", "/home/Song/", "", "/home/Song/Samples/Kick 1.wav"},
      {"../Shared/Hat.wav", "/home/Song/", "", "/home/Shared/Hat.wav"},
      {"./Samples/Hat.wav", "", "", "Samples/Hat.wav"},
      {"file:///home/me/100%25%20%23%3F.wav", "", "", "/home/me/100% #?.wav"},
      // A file location may name any file; a content location stays inside the content folder.
      {"file:///home/me/../etc/x.wav", "", "/c/Content", "/home/etc/x.wav"},
      {"content:///Packs/../Kick.wav", "", "/c/Content", "/c/Content/Kick.wav"},
      {"", "/home/Song/", "/c/Content", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    EXPECT_EQ(SampleUriToPath(c.location, c.projectDirectory, c.contentFolder), c.path);
  }
}

TEST(SampleLocationsTest, UnusableLocationsGiveNoPathAndAnError) {
  struct Case {
    const char* location;
    const char* contentFolder;
    const char* error;
  };
  const Case cases[] = {
      {"pack:Drums/Kick.wav", "/c/Content", "Unrecognized uri schemepack"},
      {"Kick.wav", "/c/Content", "Unrecognized uri scheme"},
      {"content:///../secret.wav", "/c/Content", "The sample location content:///../secret.wav leaves the content folder"},
      {"content:///Packs/%2E%2E/%2E%2E/x.wav", "/c/Content",
       "The sample location content:///Packs/%2E%2E/%2E%2E/x.wav leaves the content folder"},
      {"content:///", "/c/Content", "The sample location content:/// leaves the content folder"},
      {"content:///Kick.wav", "", "No content folder to resolve the sample location content:///Kick.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    testing::LogCapture log;
    testing::ErrorHookRecorder hook;
    EXPECT_EQ(SampleUriToPath(c.location, "/home/Song/", c.contentFolder), "");
    EXPECT_EQ(log.Messages(channel::Engine, Severity::Error), std::vector<std::string>{c.error});
    EXPECT_EQ(hook.Calls(), 1);
  }
}

TEST(SampleLocationsTest, StoredPathsReadBackWhereverTheFoldersMove) {
  const char* names[] = {"Kick 1.wav", "100%.wav", "a#b?c.wav", "K\xC3\xBC" "ck (2).wav"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string file = std::string("/elsewhere/") + name;
    EXPECT_EQ(SampleUriToPath(SamplePathToUri(file, "/c/Content", "/home/Song"), "/x", "/y"), file);
    const std::string inProject = SamplePathToUri(std::string("/home/Song/Samples/") + name, "/c/Content", "/home/Song");
    EXPECT_EQ(SampleUriToPath(inProject, "/moved/Song/", "/y"), std::string("/moved/Song/Samples/") + name);
    const std::string inContent = SamplePathToUri(std::string("/c/Content/Packs/") + name, "/c/Content", "/home/Song");
    EXPECT_EQ(SampleUriToPath(inContent, "/x", "/other/Content"), std::string("/other/Content/Packs/") + name);
  }
}

}  // namespace
}  // namespace velmor::tidewheel
