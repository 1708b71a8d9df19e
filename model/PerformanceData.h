#pragma once

#include <cstdint>

#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/DataGroup.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::tidewheel::model {

// The application's timing statistics, published for the view, developer tools and
// automation clients. The engine and the view measure and write the values; the group only
// stores them and passes the two reset requests on to its listeners.
class PerformanceData : public data::DataGroup {
 public:
  PerformanceData();
  ~PerformanceData() override;

  data::DataValue<std::uint32_t>& SampleRate() const { return *sampleRate_; }
  data::DataValue<std::uint32_t>& BufferSize() const { return *bufferSize_; }
  data::DataValue<double>& AudioRenderPeriodMinimum() const { return *audioRenderPeriodMinimum_; }
  data::DataValue<double>& AudioRenderPeriodMaximum() const { return *audioRenderPeriodMaximum_; }
  data::DataValue<double>& AudioRenderPeriodMean() const { return *audioRenderPeriodMean_; }
  data::DataValue<std::uint32_t>& ViewRenderFrameCount() const { return *viewRenderFrameCount_; }
  data::DataValue<double>& ViewRenderPeriodMinimum() const { return *viewRenderPeriodMinimum_; }
  data::DataValue<double>& ViewRenderPeriodMaximum() const { return *viewRenderPeriodMaximum_; }
  data::DataValue<double>& ViewRenderPeriodMean() const { return *viewRenderPeriodMean_; }
  data::DataValue<std::uint32_t>& AudioThreadMemoryAllocationCount() const { return *audioThreadAllocationCount_; }
  data::DataValue<std::uint32_t>& AudioThreadMemoryDeallocationCount() const {
    return *audioThreadDeallocationCount_;
  }
  data::DataValue<std::uint32_t>& AudioRenderOverstayCount() const { return *audioRenderOverstayCount_; }
  data::DataValue<double>& AudioIoPeriodMinimum() const { return *audioIoPeriodMinimum_; }
  data::DataValue<double>& AudioIoPeriodMaximum() const { return *audioIoPeriodMaximum_; }
  data::DataValue<double>& AudioIoPeriodMean() const { return *audioIoPeriodMean_; }
  data::DataValue<std::uint32_t>& AudioIoDropoutCount() const { return *audioIoDropoutCount_; }
  data::DataValue<std::uint32_t>& EventLateCount() const { return *eventLateCount_; }
  data::DataValue<double>& EventLateTimeMean() const { return *eventLateTimeMean_; }

  // Fired by the two reset commands; the sender of a command is not called back.
  data::CallbackHandleList<> OnResetAudioPerformanceMetrics;  // listened to by the engine
  data::CallbackHandleList<> OnResetVideoPerformanceMetrics;  // listened to by the view

 private:
  data::CommandResponse HandleResetAudio(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleResetVideo(const data::DataCommand& command, const data::CallerID& caller);

  data::DataValue<std::uint32_t>* sampleRate_;
  data::DataValue<std::uint32_t>* bufferSize_;
  data::DataValue<double>* audioRenderPeriodMinimum_;
  data::DataValue<double>* audioRenderPeriodMaximum_;
  data::DataValue<double>* audioRenderPeriodMean_;
  data::DataValue<std::uint32_t>* viewRenderFrameCount_;
  data::DataValue<double>* viewRenderPeriodMinimum_;
  data::DataValue<double>* viewRenderPeriodMaximum_;
  data::DataValue<double>* viewRenderPeriodMean_;
  data::DataValue<std::uint32_t>* audioThreadAllocationCount_;
  data::DataValue<std::uint32_t>* audioThreadDeallocationCount_;
  data::DataValue<std::uint32_t>* audioRenderOverstayCount_;
  data::DataValue<double>* audioIoPeriodMinimum_;
  data::DataValue<double>* audioIoPeriodMaximum_;
  data::DataValue<double>* audioIoPeriodMean_;
  data::DataValue<std::uint32_t>* audioIoDropoutCount_;
  data::DataValue<std::uint32_t>* eventLateCount_;
  data::DataValue<double>* eventLateTimeMean_;
};

}  // namespace velmor::tidewheel::model
