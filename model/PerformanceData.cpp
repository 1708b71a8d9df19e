#include "model/PerformanceData.h"

#include "velmor/data/DataValue.h"

namespace velmor::tidewheel::model {

namespace {

// Statistics start at 0 and are never recorded for undo; diagnostics counters are written
// only when the whole tree is serialised.
template <typename T>
data::DataValue<T>* Statistic(data::DataGroup& group, const char* name, const char* description,
                              bool diagnostics = false) {
  return group.AddValue<T>(name, T{}, description, true, diagnostics);
}

constexpr bool kDiagnostics = true;

}  // namespace

PerformanceData::PerformanceData()
    : DataGroup("performance", "Application performance data", data::ALLOW_NO_CHILDREN),
      sampleRate_(Statistic<std::uint32_t>(*this, "SampleRate", "The audio engine sample rate")),
      bufferSize_(Statistic<std::uint32_t>(*this, "BufferSize", "The audio engine buffer size")),
      audioRenderPeriodMinimum_(Statistic<double>(
          *this, "AudioRenderPeriodMinimum",
          "Minimum time spent in audio render callback in milliseconds since startup or the last call to "
          "ResetAudioPerformanceMetrics.")),
      audioRenderPeriodMaximum_(Statistic<double>(
          *this, "AudioRenderPeriodMaximum",
          "Maximum time spent in audio render callback in milliseconds since startup or the last call to "
          "ResetAudioPerformanceMetrics.")),
      audioRenderPeriodMean_(Statistic<double>(
          *this, "AudioRenderPeriodMean",
          "Average time spent in audio render callback in milliseconds since startup or the last call to "
          "ResetAudioPerformanceMetrics.")),
      viewRenderFrameCount_(Statistic<std::uint32_t>(
          *this, "ViewRenderFrameCount",
          "The number of video frames rendered since startup or the last call to ResetVideoPerformanceMetrics.")),
      viewRenderPeriodMinimum_(Statistic<double>(
          *this, "ViewRenderPeriodMinimum",
          "Minimum time spent in view render callback in milliseconds since startup or the last call to "
          "ResetVideoPerformanceMetrics.")),
      viewRenderPeriodMaximum_(Statistic<double>(
          *this, "ViewRenderPeriodMaximum",
          "Maximum time spent in view render callback in milliseconds since startup or the last call to "
          "ResetVideoPerformanceMetrics.")),
      viewRenderPeriodMean_(Statistic<double>(
          *this, "ViewRenderPeriodMean",
          "Average time spent in view render callback in milliseconds since startup or the last call to "
          "ResetVideoPerformanceMetrics.")),
      audioThreadAllocationCount_(Statistic<std::uint32_t>(
          *this, "AudioThreadMemoryAllocationCount",
          "The number of times memory is allocated on the audio thread. Only set on diagnostics build.",
          kDiagnostics)),
      audioThreadDeallocationCount_(Statistic<std::uint32_t>(
          *this, "AudioThreadMemoryDeallocationCount",
          "The number of times memory is deallocated on the audio thread. Only set on diagnostics build.",
          kDiagnostics)),
      audioRenderOverstayCount_(Statistic<std::uint32_t>(
          *this, "AudioRenderOverstayCount",
          "The number of times where the engine spent longer than the available audio render callback time "
          "processing data since startup or the last call to ResetAudioPerformanceMetrics.",
          kDiagnostics)),
      audioIoPeriodMinimum_(Statistic<double>(
          *this, "AudioIoPeriodMinimum",
          "Minimum time spent in the audio IO callback in milliseconds since startup or the last call to "
          "ResetAudioPerformanceMetrics.")),
      audioIoPeriodMaximum_(Statistic<double>(
          *this, "AudioIoPeriodMaximum",
          "Maximum time spent in the audio IO callback in milliseconds since startup or the last call to "
          "ResetAudioPerformanceMetrics.")),
      audioIoPeriodMean_(Statistic<double>(
          *this, "AudioIoPeriodMean",
          "Average time spent in the audio IO callback in milliseconds since startup or the last call to "
          "ResetAudioPerformanceMetrics.")),
      audioIoDropoutCount_(Statistic<std::uint32_t>(
          *this, "AudioIoDropoutCount",
          "Number of audio IO dropout events, including partial dropouts since startup or the last call to "
          "ResetAudioPerformanceMetrics.")),
      eventLateCount_(Statistic<std::uint32_t>(
          *this, "EventLateCount",
          "Number of events that were late i.e. their timestamp is before the start of the audio frame.")),
      eventLateTimeMean_(
          Statistic<double>(*this, "EventLateTimeMean", "Average time the events were late by in samples.")) {
  AddCommand("ResetAudioPerformanceMetrics",
             "Reset audio metrics to recalculate minimum, maximum and mean values from now",
             &PerformanceData::HandleResetAudio);
  AddCommand("ResetVideoPerformanceMetrics",
             "Reset video metrics to recalculate minimum, maximum and mean values from now",
             &PerformanceData::HandleResetVideo);
}

// The reset lists are members, destroyed before the group in reverse declaration order.
PerformanceData::~PerformanceData() = default;

data::CommandResponse PerformanceData::HandleResetAudio(const data::DataCommand&, const data::CallerID& caller) {
  OnResetAudioPerformanceMetrics.Invoke(&caller);
  return data::CommandResponse{};
}

data::CommandResponse PerformanceData::HandleResetVideo(const data::DataCommand&, const data::CallerID& caller) {
  OnResetVideoPerformanceMetrics.Invoke(&caller);
  return data::CommandResponse{};
}

}  // namespace velmor::tidewheel::model
