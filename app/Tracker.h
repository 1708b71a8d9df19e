#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmor::analytics {

// Custom dimensions and metrics: index n is sent as "cd<n>" or "cm<n>".
using Dimensions = std::map<std::int32_t, std::string>;
using Metrics = std::map<std::int32_t, std::string>;

struct TransactionItem {
  std::string code;
  std::string name;
  std::string variation;
  double price = 0.0;
  std::int64_t quantity = 0;
};

struct Transaction {
  std::string id;
  std::string affiliation;
  std::vector<std::shared_ptr<TransactionItem>> items;
};

// Turns usage reports into hits. Every send returns whether a hit was stored.
class Tracker {
 public:
  virtual ~Tracker() = default;
  virtual bool SendView(const std::string& screenName, const Dimensions& dimensions, const Metrics& metrics) = 0;
  // A value of -1 means none.
  virtual bool SendEvent(const std::string& category, const std::string& action, const std::string& label,
                         std::int64_t value, const Dimensions& dimensions, const Metrics& metrics) = 0;
  virtual bool SendTransaction(const std::shared_ptr<const Transaction>& transaction) = 0;
  virtual bool SendException(bool fatal, const std::string& description) = 0;
  virtual bool SendTiming(const std::string& category, double interval, const std::string& name,
                          const std::string& label) = 0;
  virtual bool SendSocial(const std::string& network, const std::string& action, const std::string& target) = 0;
  // Disables the tracker for good.
  virtual void Close() = 0;

  virtual std::string GetTrackingId() const = 0;
  virtual void SetAppName(const std::string& name) = 0;
  virtual std::string GetAppName() const = 0;
  virtual void SetAppId(const std::string& id) = 0;
  virtual std::string GetAppId() const = 0;
  virtual void SetAppVersion(const std::string& version) = 0;
  virtual std::string GetAppVersion() const = 0;
  virtual void SetAnonymize(bool anonymize) = 0;
  virtual bool GetAnonymize() const = 0;
  virtual void SetSampleRate(double rate) = 0;
  virtual double GetSampleRate() const = 0;
  virtual std::string GetClientId() const = 0;
  virtual void SetReferrer(const std::string& referrer) = 0;
  virtual std::string GetReferrer() const = 0;
  virtual void SetCampaign(const std::string& campaign) = 0;
  virtual std::string GetCampaign() const = 0;
  virtual void SetSessionTimeout(double seconds) = 0;
  virtual double GetSessionTimeout() const = 0;
  virtual void SetViewportSize(const std::string& size) = 0;
};

}  // namespace velmor::analytics
