#pragma once

#include <string>
#include <string_view>

namespace velmor::tidewheel::model {
class Application;
}

// The application's side of usage analytics: starting the process-wide analytics service at
// start-up and the reports of the exit. The service is installed as the receiver of the
// program's usage events (model/UsageEvents.h) from StartAnalytics until ReportExit. Main
// thread only.
namespace velmor::tidewheel::analytics {

// Creates the service with its queue "<data directory>/analytics.gai", stores nothing new
// while "SendUsageData" is false, takes the client id of the tracker `trackingId`, switches
// periodic sending on and sends the computer-model event. The tracking id and the collection
// host are the developer settings'; without a host the hits stay in the queue. Without a data directory, or when it
// cannot be created, one ERROR says so and the program runs without analytics. Without a
// settings group no service is made. A second call while a service exists only refreshes its
// opt-out and sends the event again.
void StartAnalytics(model::Application& application, std::string_view fullVersion, const std::string& collectionHost,
                    const std::string& trackingId);

// The settings events of the exit: the pad layout when pad 1 sits at the bottom left, then the
// project's usage (ReportProjectUsageOnExit). Nothing without a settings group.
void ReportSettingsOnExit(const model::Application& application);

// The clean-exit event; then asks for an immediate dispatch, uninstalls the service and lets it
// go (its trackers store their exit hits as they end).
void ReportExit();

}  // namespace velmor::tidewheel::analytics
