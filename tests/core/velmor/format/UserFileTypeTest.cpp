#include <gtest/gtest.h>

#include "velmor/format/UserFileType.h"

namespace velmor::format {
namespace {

TEST(UserFileTypeTest, NamesAndCurrentVersions) {
  struct Case {
    UserFileType type;
    const char* name;
    std::int32_t version;
  };
  const Case cases[] = {{UserFileType::Project, "project", 73},
                        {UserFileType::Deck, "deck", 27},
                        {UserFileType::Instrument, "instrument", 11},
                        {UserFileType::Settings, "settings", 23},
                        {UserFileType::Pattern, "pattern", 8},
                        {static_cast<UserFileType>(5), "", -1},
                        {static_cast<UserFileType>(-1), "", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_EQ(GetUserFileTypeName(c.type), c.name);
    EXPECT_EQ(GetCurrentUserFileVersion(c.type), c.version);
  }
}

}  // namespace
}  // namespace velmor::format
