#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "app/Hit.h"
#include "app/Tracker.h"

namespace velmor::analytics {

// Parameters by key, in byte order of the keys.
using Parameters = std::map<std::string, std::string>;

class TrackerImpl final : public Tracker {
 public:
  // `store` must outlive the tracker.
  TrackerImpl(HitStore& store, const std::string& clientId, const std::string& trackingId, const std::string& appName,
              const std::string& appVersion);
  // A tracker still enabled reports the end of the session with an "exit" view.
  ~TrackerImpl() override;
  TrackerImpl(const TrackerImpl&) = delete;
  TrackerImpl& operator=(const TrackerImpl&) = delete;

  bool SendView(const std::string& screenName, const Dimensions& dimensions, const Metrics& metrics) override;
  bool SendEvent(const std::string& category, const std::string& action, const std::string& label, std::int64_t value,
                 const Dimensions& dimensions, const Metrics& metrics) override;
  bool SendTransaction(const std::shared_ptr<const Transaction>& transaction) override;
  bool SendException(bool fatal, const std::string& description) override;
  bool SendTiming(const std::string& category, double interval, const std::string& name,
                  const std::string& label) override;
  bool SendSocial(const std::string& network, const std::string& action, const std::string& target) override;
  void Close() override;

  std::string GetTrackingId() const override;
  void SetAppName(const std::string& name) override;
  std::string GetAppName() const override;
  void SetAppId(const std::string& id) override;
  std::string GetAppId() const override;
  void SetAppVersion(const std::string& version) override;
  std::string GetAppVersion() const override;
  void SetAnonymize(bool anonymize) override;
  bool GetAnonymize() const override;
  void SetSampleRate(double rate) override;
  double GetSampleRate() const override;
  std::string GetClientId() const override;
  void SetReferrer(const std::string& referrer) override;
  std::string GetReferrer() const override;
  void SetCampaign(const std::string& campaign) override;
  std::string GetCampaign() const override;
  void SetSessionTimeout(double seconds) override;
  double GetSessionTimeout() const override;
  void SetViewportSize(const std::string& size) override;

 private:
  bool Send(HitType type, const Parameters& parameters);
  std::optional<Hit> BuildHit(HitType type) const;
  // Identity parameters change only before the first hit and never to empty text.
  void SetIdentity(const std::string& key, const std::string& value);
  void SetPersistent(const std::string& key, const std::string& value);
  std::string Get(const std::string& key) const;

  HitStore& store_;
  mutable std::mutex mutex_;
  std::atomic<bool> hitSent_{false};
  std::atomic<bool> enabled_{true};
  Parameters persistent_;
  Parameters oneShot_;
  // Kept for the callers only; no hit carries them.
  std::atomic<double> sampleRate_{100.0};
  std::atomic<double> sessionTimeout_{30.0};
};

// The url text of a hit: "key=value" pairs in key order with percent-encoded values, joined
// by "&", then the version.
std::string EncodeHitUrl(const Parameters& parameters, const std::string& version);

}  // namespace velmor::analytics
