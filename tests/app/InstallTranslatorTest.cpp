#include "app/InstallTranslator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace velmor::tidewheel {
namespace {

struct Case {
  const char* systemLocale;
  QString directory;
  std::string shownText;
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
};

TEST(InstallTranslatorTest, TheSystemLocaleThenEnglishThenNoTranslation) {
  int argc = 1;
  char program[] = "velmor-duvire";
  char* argv[] = {program, nullptr};
  QCoreApplication application(argc, argv);
  const QString folder = VELMOR_TEST_TRANSLATIONS;
  const std::string fellBack = "Failed to initialize translations for sv_SE, falling back to en_US";
  const std::vector<Case> cases = {
      {"de_DE", folder, "Hallo", {}, {}},
      {"sv_SE", folder, "Hello there", {fellBack}, {}},
      {"sv_SE", folder + "/missing", "Hello", {fellBack}, {"Failed to initialize fall back translations for en_US"}},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.systemLocale + (" in " + entry.directory.toStdString()));
    testing::LogCapture capture;
    testing::ErrorHookRecorder errorHook;
    QTranslator translator;
    InstallTranslator(translator, "test_", entry.directory, QLocale(entry.systemLocale));
    EXPECT_EQ(QCoreApplication::translate("Test", "Hello").toStdString(), entry.shownText);
    EXPECT_EQ(capture.Messages(logging::channel::View, logging::Severity::Warning), entry.warnings);
    EXPECT_EQ(capture.Messages(logging::channel::View, logging::Severity::Error), entry.errors);
    EXPECT_EQ(errorHook.Calls(), static_cast<int>(entry.errors.size()));
  }
}

}  // namespace
}  // namespace velmor::tidewheel
