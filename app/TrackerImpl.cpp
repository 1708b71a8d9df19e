#include "app/TrackerImpl.h"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "app/SystemInfo.h"
#include "velmor/URI.h"

namespace velmor::analytics {
namespace {

struct HitTypeInfo {
  const char* name;
  std::initializer_list<const char*> required;
};

const std::array<HitTypeInfo, 7> kHitTypes = {{
    {"appview", {"cd"}},
    {"event", {"ec", "ea"}},
    {"transaction", {"ti", "ta"}},
    {"item", {"ti", "in", "ic", "iv", "iq", "ip"}},
    {"exception", {"exd", "exf"}},
    {"timing", {"utc", "utt", "utv", "utl"}},
    {"social", {"sn", "sa", "st"}},
}};

constexpr std::array<const char*, 3> kAlwaysRequired = {"an", "tid", "cid"};

const HitTypeInfo* FindHitType(HitType type) {
  const auto index = static_cast<std::int32_t>(type);
  return index >= 0 && index < static_cast<std::int32_t>(kHitTypes.size()) ? &kHitTypes[static_cast<std::size_t>(index)]
                                                                           : nullptr;
}

std::string FormatDouble(double value) {
  // "%f" writes every integer digit: a large value needs far more than a small buffer.
  std::string text(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%f", value)), '\0');
  std::snprintf(text.data(), text.size() + 1, "%f", value);
  return text;
}

void AddIndexed(Parameters& parameters, const char* prefix, const std::map<std::int32_t, std::string>& values) {
  for (const auto& [index, value] : values) parameters[prefix + std::to_string(index)] = value;
}

Parameters WithCustom(Parameters parameters, const Dimensions& dimensions, const Metrics& metrics) {
  AddIndexed(parameters, "cd", dimensions);
  AddIndexed(parameters, "cm", metrics);
  return parameters;
}

}  // namespace

std::string EncodeHitUrl(const Parameters& parameters, const std::string& version) {
  std::string url;
  for (const auto& [key, value] : parameters) {
    if (!url.empty()) url += '&';
    url += key + "=" + URI::PercentEncode(value);
  }
  return url + "&v=" + version;
}

TrackerImpl::TrackerImpl(HitStore& store, const std::string& clientId, const std::string& trackingId,
                         const std::string& appName, const std::string& appVersion)
    : store_(store) {
  SetIdentity("cid", clientId);
  SetIdentity("tid", trackingId);
  SetIdentity("an", appName);
  SetIdentity("av", appVersion);
  oneShot_["sc"] = "start";
  // Left out when the system cannot tell; neither is required for a hit.
  if (std::string resolution = DesktopResolution(); !resolution.empty()) persistent_["sr"] = std::move(resolution);
  if (std::string locale = LocaleName(); !locale.empty()) persistent_["ul"] = std::move(locale);
}

TrackerImpl::~TrackerImpl() {
  if (!enabled_) return;
  {
    std::lock_guard lock(mutex_);
    oneShot_["sc"] = "end";
  }
  SendView("exit", {}, {});
}

bool TrackerImpl::SendView(const std::string& screenName, const Dimensions& dimensions, const Metrics& metrics) {
  if (!enabled_ || screenName.empty()) return false;
  return Send(HitType::AppView, WithCustom({{"cd", screenName}}, dimensions, metrics));
}

bool TrackerImpl::SendEvent(const std::string& category, const std::string& action, const std::string& label,
                            std::int64_t value, const Dimensions& dimensions, const Metrics& metrics) {
  if (!enabled_) return false;
  Parameters parameters = {{"ec", category}, {"ea", action}, {"el", label}};
  if (value != -1) parameters["ev"] = std::to_string(value);
  return Send(HitType::Event, WithCustom(std::move(parameters), dimensions, metrics));
}

bool TrackerImpl::SendTransaction(const std::shared_ptr<const Transaction>& transaction) {
  if (!enabled_ || !transaction) return false;
  bool all = Send(HitType::Transaction, {{"ti", transaction->id}, {"ta", transaction->affiliation}});
  for (const auto& item : transaction->items) {
    if (!item) continue;
    const bool sent = Send(HitType::Item, {{"ti", transaction->id},
                                           {"ic", item->code},
                                           {"in", item->name},
                                           {"iv", item->variation},
                                           {"iq", std::to_string(item->quantity)},
                                           {"ip", FormatDouble(item->price)}});
    all = sent && all;
  }
  return all;
}

bool TrackerImpl::SendException(bool fatal, const std::string& description) {
  if (!enabled_) return false;
  return Send(HitType::Exception, {{"exd", description}, {"exf", fatal ? "1" : "0"}});
}

bool TrackerImpl::SendTiming(const std::string& category, double interval, const std::string& name,
                             const std::string& label) {
  if (!enabled_) return false;
  return Send(HitType::Timing, {{"utc", category}, {"utt", FormatDouble(interval)}, {"utv", name}, {"utl", label}});
}

bool TrackerImpl::SendSocial(const std::string& network, const std::string& action, const std::string& target) {
  if (!enabled_) return false;
  return Send(HitType::Social, {{"sn", network}, {"sa", action}, {"st", target}});
}

void TrackerImpl::Close() { enabled_ = false; }

bool TrackerImpl::Send(HitType type, const Parameters& parameters) {
  std::lock_guard lock(mutex_);
  hitSent_ = true;
  oneShot_.insert(parameters.begin(), parameters.end());  // keeps what the one-shot list holds
  const std::optional<Hit> hit = BuildHit(type);
  oneShot_.clear();
  return hit && store_.PutHit(*hit);
}

std::optional<Hit> TrackerImpl::BuildHit(HitType type) const {
  const HitTypeInfo* info = FindHitType(type);
  if (info == nullptr) return std::nullopt;
  const auto present = [this](const char* key) { return persistent_.contains(key) || oneShot_.contains(key); };
  for (const char* key : kAlwaysRequired) {
    if (!present(key)) return std::nullopt;
  }
  for (const char* key : info->required) {
    if (!present(key)) return std::nullopt;
  }
  Parameters merged = persistent_;
  merged.insert(oneShot_.begin(), oneShot_.end());  // a persistent value wins
  merged["t"] = info->name;
  Hit hit;
  hit.url = EncodeHitUrl(merged, hit.version);
  hit.timestamp = NowMilliseconds();
  return hit;
}

void TrackerImpl::SetIdentity(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  if (!hitSent_ && !value.empty()) persistent_[key] = value;
}

void TrackerImpl::SetPersistent(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  persistent_[key] = value;
}

std::string TrackerImpl::Get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  for (const Parameters* parameters : {&oneShot_, &persistent_}) {
    if (const auto found = parameters->find(key); found != parameters->end()) return found->second;
  }
  return {};
}

std::string TrackerImpl::GetTrackingId() const { return Get("tid"); }
void TrackerImpl::SetAppName(const std::string& name) { SetIdentity("an", name); }
std::string TrackerImpl::GetAppName() const { return Get("an"); }
void TrackerImpl::SetAppId(const std::string& id) { SetIdentity("aid", id); }
std::string TrackerImpl::GetAppId() const { return Get("aid"); }
void TrackerImpl::SetAppVersion(const std::string& version) { SetIdentity("av", version); }
std::string TrackerImpl::GetAppVersion() const { return Get("av"); }

void TrackerImpl::SetAnonymize(bool anonymize) {
  if (anonymize) {
    SetPersistent("aip", "1");
    return;
  }
  std::lock_guard lock(mutex_);
  persistent_.erase("aip");
  oneShot_.erase("aip");
}

bool TrackerImpl::GetAnonymize() const { return Get("aip") == "1"; }

void TrackerImpl::SetSampleRate(double rate) { sampleRate_ = rate; }
double TrackerImpl::GetSampleRate() const { return sampleRate_; }

std::string TrackerImpl::GetClientId() const { return Get("cid"); }
void TrackerImpl::SetReferrer(const std::string& referrer) { SetPersistent("dr", referrer); }
std::string TrackerImpl::GetReferrer() const { return Get("dr"); }
void TrackerImpl::SetCampaign(const std::string& campaign) { SetPersistent("cn", campaign); }
std::string TrackerImpl::GetCampaign() const { return Get("cn"); }

void TrackerImpl::SetSessionTimeout(double seconds) { sessionTimeout_ = seconds; }
double TrackerImpl::GetSessionTimeout() const { return sessionTimeout_; }

void TrackerImpl::SetViewportSize(const std::string& size) { SetPersistent("vp", size); }

}  // namespace velmor::analytics
