#include "app/ApplicationAnalytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/DataStoreSqlite.h"
#include "model/Application.h"
#include "model/AudioGraph.h"
#include "model/Project.h"
#include "model/Settings.h"
#include "model/UsageEvents.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFolders.h"
#include "velmor/data/DataValue.h"

namespace velmor::tidewheel::analytics {
namespace {

using testing::ScopedEnvironment;

// Each test has a data directory of its own, so that each starts with an empty hit queue.
class ApplicationAnalyticsTest : public ::testing::Test {
 protected:
  ApplicationAnalyticsTest() { application_.AddChild(std::make_unique<model::Settings>()); }
  ~ApplicationAnalyticsTest() override { ReportExit(); }

  void SetSetting(const char* name, auto value) {
    data::GetTypedValue<decltype(value)>(*application_.GetSettings(), name)->Set(value, nullptr);
  }
  std::string QueueFile() const { return (dataHome_ / "Velmor" / "Velmor Duvire" / "analytics.gai").string(); }
  // The event labels ("el=") of the stored hits, oldest first; appview hits give "".
  std::vector<std::string> StoredLabels() const {
    velmor::analytics::DataStoreSqlite store(QueueFile());
    EXPECT_TRUE(store.Open());
    std::vector<std::string> labels;
    for (const velmor::analytics::Hit& hit : store.FetchHits(0, 100)) {
      const std::size_t start = hit.url.find("&el=");
      labels.push_back(start == std::string::npos ? "" : hit.url.substr(start + 4, hit.url.find('&', start + 4) - start - 4));
    }
    return labels;
  }

  const std::filesystem::path dataHome_ = testing::MakeTestFolder("analytics-data");
  ScopedEnvironment dataHomeVariable_{"XDG_DATA_HOME", dataHome_.string()};
  model::Application application_;
};

TEST_F(ApplicationAnalyticsTest, EventsAreQueuedFromTheStartUntilTheExit) {
  SetSetting("SendUsageData", true);
  SetSetting("PadViewOrder", std::string("bottom_to_top"));
  application_.AddChild(std::make_unique<model::Project>())->AddChild(std::make_unique<model::AudioGraph>());
  StartAnalytics(application_, "1.7.3.279", "", "UA-0000000-0");
  ReportSettingsOnExit(application_);
  ReportExit();
  velmor::analytics::SendEvent("Deck", "after", "the exit", velmor::analytics::kNoValue);
  // The tracker's own closing screen view comes last.
  EXPECT_EQ(StoredLabels(), (std::vector<std::string>{"Linux%20Computer", "On", "Saved%20Project%20on%20Exit",
                                                     "Saved%20Project%20on%20Exit", "true", ""}));
}

TEST_F(ApplicationAnalyticsTest, NothingIsStoredWhileTheUserSendsNoUsageData) {
  SetSetting("SendUsageData", false);
  StartAnalytics(application_, "1.7.3.279", "", "UA-0000000-0");
  velmor::analytics::SendEvent("Deck", "Add Drums Deck", "Drums deck added", velmor::analytics::kNoValue);
  ReportExit();
  EXPECT_TRUE(StoredLabels().empty());
}

TEST_F(ApplicationAnalyticsTest, WithoutSettingsThereIsNoClient) {
  model::Application bare;
  StartAnalytics(bare, "1.7.3.279", "", "UA-0000000-0");
  ReportExit();
  EXPECT_FALSE(std::filesystem::exists(QueueFile()));
}

}  // namespace
}  // namespace velmor::tidewheel::analytics
