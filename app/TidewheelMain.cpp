#include "app/TidewheelMain.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/ApplicationAnalytics.h"
#include "app/ApplicationVersion.h"
#include "app/CrashMonitor.h"
#include "app/InstallationId.h"
#include "app/JuceMessageManager.h"
#include "app/MainThreadPump.h"
#include "app/OpenFileHandOver.h"
#include "app/SingleInstanceState.h"
#include "model/Application.h"
#include "model/Library.h"
#include "model/Model.h"
#include "model/PerformanceData.h"
#include "velmor/SystemVersion.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValue.h"
#include "velmor/logging/Log.h"
#include "velmor/logging/LogChannel.h"
#include "velmor/logging/LogSetup.h"
#include "velmor/os/QuitSignals.h"
#include "velmor/thread/OperationQueue.h"
#include "view/DeveloperSettings.h"
#include "view/ScreenScaleFactors.h"
#include "view/TidewheelQApplication.h"

namespace velmor::tidewheel {
namespace {

constexpr int kPumpIntervalMilliseconds = 16;
constexpr std::uint64_t kStudioOperationQueueWorkers = 8;
// The operation queue's setting for workers at the lowest priority.
constexpr std::int32_t kLowestPriority = 1;

int RunSender(SingleInstanceState& instance, int argumentCount, char** arguments) {
  InitialiseLogging("/Log/Sender");
  return ForwardOrQueueArguments(instance, argumentCount, arguments) ? 0 : 1;
}

void LogVersions() {
  VELMOR_LOG_INFO(Application) << "System Version: " << QSysInfo::prettyProductName().toStdString();
  VELMOR_LOG_INFO(Application) << "Application Version: " << kApplicationVersion << " (" << kBuildNumber << ")";
  int major = 0;
  int minor = 0;
  GetWindowsVersion(major, minor);
  VELMOR_LOG_INFO(Application) << "Detected operating system version is: " << major << "." << minor;
}

// Before the application object exists: Qt's own scaling when asked for, else one factor per
// screen from its logical density.
void ChooseDisplayScaling(const view::DeveloperSettings& settings) {
  if (settings.UseQtAutoScaling()) {
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    return;
  }
  ::setenv("QT_SCREEN_SCALE_FACTORS", view::GetScreenScaleFactors().c_str(), 1);
}

void FillApplicationGroup(model::Application& application, const view::DeveloperSettings& settings) {
  application.Version().Set(std::string(kApplicationVersion), nullptr);
  application.BuildNumber().Set(std::string(kBuildNumber), nullptr);
  application.TestAudioDevicesEnabled().Set(settings.EnableTestAudioDevices(), nullptr);
  application.AddChildFromCaller(std::make_unique<model::PerformanceData>(), nullptr);
  application.AddChildFromCaller(std::make_unique<model::Library>(), nullptr);
}

void EnableUndo(model::Model& model) {
  model.GetRegistry().EnableUndo();
  model.GetRegistry().GetActionList()->AddListener(&model);
}

// Qt's event loop with the pump on its timer, until the loop quits: by the application's own
// quit or by SIGINT or SIGTERM.
int RunMainLoop(QCoreApplication& application, MainThreadPump& pump, os::QuitSignals& quitSignals) {
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&pump] {
    DispatchJuceMessages();
    pump();
  });
  timer.start(kPumpIntervalMilliseconds);
  std::unique_ptr<QSocketNotifier> quitNotifier;
  if (quitSignals.IsValid()) {
    quitNotifier = std::make_unique<QSocketNotifier>(quitSignals.ReadDescriptor(), QSocketNotifier::Read);
    QObject::connect(quitNotifier.get(), &QSocketNotifier::activated, [&quitSignals] {
      quitSignals.Drain();
      QCoreApplication::quit();
    });
  }
  return application.exec();
}

}  // namespace

int tidewheel_main(int argumentCount, char** arguments) {
  ::setenv("QSG_INFO", "1", 1);
  SingleInstanceState instance;
  if (instance.IsSender()) return RunSender(instance, argumentCount, arguments);
  // From here on a quit signal ends the program in order, once the event loop runs.
  os::QuitSignals quitSignals;

  InitialiseLogging("/Log");
  // The running instance queues its paths; queuing cannot fail.
  (void)ForwardOrQueueArguments(instance, argumentCount, arguments);
  const std::string dataDirectory = GetApplicationDataDirectory();
  const view::DeveloperSettings developerSettings(dataDirectory + "/developer_settings.json");
  for (const std::string& channel : developerSettings.VerboseLoggingChannels()) {
    logging::LogChannelRegistry::EnableVerbose(channel);
  }
  LogVersions();
  ChooseDisplayScaling(developerSettings);
  view::TidewheelQApplication application(argumentCount, arguments);
  const JuceMessageManager juceMessageManager;
  thread::OperationQueue operations(
      {thread::OperationQueue::FixedThreadCount, kStudioOperationQueueWorkers, kLowestPriority},
      "StudioOperationQueue");
  data::DataGroupFactory factory;
  model::Model model(factory);
  FillApplicationGroup(model.GetApplication(), developerSettings);
  instance.StartListener();

  const std::string installationId = LoadOrCreateInstallationId(dataDirectory);
  VELMOR_LOG_INFO(Application) << "Crash reporting unique ID is: " << installationId;
  CrashMonitor crashMonitor(std::string(kProductCodeName), std::string(kFullVersion), installationId,
                            model.GetApplication(), dataDirectory);
  crashMonitor.Connect();
  EnableUndo(model);
  VELMOR_LOG_INFO(Application) << "Starting automation server";
  model.StartAutomationServer();
  VELMOR_LOG_INFO(Application) << "Started automation server";
  if (kBuildNumber != kAdhocBuildNumber) crashMonitor.StartHandler();
  analytics::StartAnalytics(model.GetApplication(), kFullVersion, developerSettings.AnalyticsCollectionHost(),
                            developerSettings.AnalyticsTrackingId());

  MainThreadPump pump(operations, model, instance);
  const int result = RunMainLoop(application, pump, quitSignals);

  operations.Stop();
  if (const model::Application* group = model.FindApplication()) analytics::ReportSettingsOnExit(*group);
  analytics::ReportExit();
  VELMOR_LOG_INFO(Application) << "tidewheel_main() will return with result code: " << result;
  return result;
}

}  // namespace velmor::tidewheel
