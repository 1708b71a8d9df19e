#include "engine/TidewheelUserIoResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velmor/data/DataResources.h"

namespace velmor::tidewheel::engine {
namespace {

class Resources : public data::DataResources {
 public:
  std::string ReadResource(const std::string& path) override {
    reads.push_back(path);
    return "<" + path + ">";
  }
  std::vector<std::string> reads;
};

TEST(TidewheelUserIoResourcesTest, ReadsTheMessageDefinitionsAndNamedResourcesFromTheProvider) {
  Resources resources;
  TidewheelUserIoResources userIo(resources);
  EXPECT_EQ(userIo.ReadMessageDefinitions(), "<ACI.xml>");
  EXPECT_EQ(userIo.ReadMapping("maps/pad.xml"), "<maps/pad.xml>");
  EXPECT_EQ(userIo.ReadDescriptor("descriptors/pad.xml"), "<descriptors/pad.xml>");
  EXPECT_EQ(resources.reads, (std::vector<std::string>{"ACI.xml", "maps/pad.xml", "descriptors/pad.xml"}));
}

}  // namespace
}  // namespace velmor::tidewheel::engine
