#include "velmor/URI.h"

#include <algorithm>

#include "velmor/logging/Log.h"

namespace velmor {
namespace {

// Hand-written rather than regular expressions: the standard library's matcher recurses once
// per character and overflows the stack on texts of some hundred thousand characters.

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Whether no line break follows: "." of a regular expression, which these checks replace,
// matches no line break.
bool IsSingleLine(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

// A drive letter and ":" ("C:", "C:/x").
bool IsDriveLetterText(std::string_view text) {
  return text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == ':' && IsSingleLine(text.substr(2));
}

// A scheme of two or more letters, "+", "-" or "." beginning with a letter, then ":" and no
// digit (so that "host:8080" has no scheme).
bool HasSchemePrefix(std::string_view text) {
  if (text.empty() || !IsAsciiLetter(text[0])) return false;
  const std::size_t end = text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-.", 1);
  return end != std::string_view::npos && end >= 2 && text[end] == ':' &&
         !(end + 1 < text.size() && IsAsciiDigit(text[end + 1]));
}

// The maker's own web sites: velmor.com and its subdomains (labels of "a-z", "0-9" and "-").
bool IsWebDomain(std::string_view host) {
  constexpr std::string_view kDomain = "velmor.com";
  if (!host.ends_with(kDomain)) return false;
  std::string_view subdomains = host.substr(0, host.size() - kDomain.size());
  while (!subdomains.empty()) {
    const std::size_t dot = subdomains.find('.');
    if (dot == 0 || dot == std::string_view::npos) return false;
    const std::string_view label = subdomains.substr(0, dot);
    if (label.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string_view::npos) return false;
    subdomains.remove_prefix(dot + 1);
  }
  return true;
}

bool IsUnreserved(char c) {
  return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Lowered(std::string text) {
  URI::ToLowerInPlace(text);
  return text;
}

std::string EncodedPath(const std::string& path) {
  const std::size_t firstSegment = path.find_first_not_of('/');
  std::string result = path.substr(0, std::min(firstSegment, path.size()));
  if (firstSegment == std::string::npos) return result;
  const std::vector<std::string> segments = SplitString(std::string_view(path).substr(firstSegment), "/", false);
  // After "//" the first segment names a server and the drive test moves to the second.
  const std::size_t driveIndex = path.starts_with("//") ? 1 : 0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) result += '/';
    const bool keep = (driveIndex == 1 && i == 0) || (i == driveIndex && IsDriveLetterText(segments[i]));
    result += keep ? segments[i] : URI::PercentEncode(segments[i]);
  }
  return result;
}

}  // namespace

URI::QueryParameterRef::QueryParameterRef(Query& query, std::string key) : query_(query), key_(std::move(key)) {}

URI::QueryParameterRef& URI::QueryParameterRef::operator=(std::string value) {
  const auto found =
      std::find_if(query_.begin(), query_.end(), [this](const auto& pair) { return pair.first == key_; });
  if (found != query_.end()) {
    found->second = std::move(value);
  } else {
    query_.emplace_back(key_, std::move(value));
  }
  return *this;
}

URI::URI(std::string_view text) {
  const ParseResult result = Parse(*this, text, true);
  if (result.failed) VELMOR_LOG_WARNING(Core) << result.message;
}

URI::URI(std::string scheme, std::string host, std::string path)
    : scheme_(Lowered(std::move(scheme))), host_(Lowered(std::move(host))), path_(std::move(path)) {}

URI::URI(std::string scheme, std::string host, std::string port, std::string path)
    : scheme_(Lowered(std::move(scheme))),
      host_(Lowered(std::move(host))),
      port_(std::move(port)),
      path_(std::move(path)) {}

URI URI::ParseLenient(std::string_view text) {
  URI uri;
  const ParseResult result =
      HasSchemePrefix(text) ? Parse(uri, text, true) : Parse(uri, "://" + std::string(text), false);
  if (result.failed) VELMOR_LOG_WARNING(Core) << result.message;
  return uri;
}

URI::ParseResult URI::Parse(URI& uri, std::string_view text, bool strict) {
  uri = URI();
  if (text.empty()) return {};
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    return {true, "The uri `" + std::string(text) + "` does not have a valid scheme prefix."};
  }
  URI parsed;
  parsed.scheme_ = Lowered(std::string(text.substr(0, colon)));
  if (strict && parsed.scheme_.empty() && !text.starts_with(":/effects/")) {
    return {true, "The uri `" + std::string(text) + "` does not have a valid scheme"};
  }
  std::size_t position = colon + 1;
  const std::size_t slash = text.find('/', position);
  if (slash != std::string_view::npos && slash + 1 < text.size() && text[slash + 1] == '/') {
    const std::size_t hostStart = slash + 2;
    const std::size_t hostEnd = std::min(text.find_first_of(":/?#", hostStart), text.size());
    parsed.host_ = PercentDecode(Lowered(std::string(text.substr(hostStart, hostEnd - hostStart))));
    position = hostEnd;
    if (hostEnd < text.size() && text[hostEnd] == ':') {
      const std::size_t portEnd = std::min(text.find_first_of("/?#", hostEnd + 1), text.size());
      parsed.port_ = std::string(text.substr(hostEnd + 1, portEnd - hostEnd - 1));
      position = portEnd;
    }
  }
  if (position < text.size()) {
    const std::size_t pathEnd = std::min(text.find_first_of("?#", position), text.size());
    parsed.path_ = PercentDecode(text.substr(position, pathEnd - position));
    position = pathEnd;
  }
  if (position < text.size() && text[position] == '?') {
    const std::size_t queryEnd = std::min(text.find('#', position), text.size());
    parsed.query_ = ParseQuery(text.substr(position + 1, queryEnd - position - 1));
    position = queryEnd;
  }
  if (position < text.size()) parsed.fragment_ = std::string(text.substr(position + 1));  // after "#"
  uri = std::move(parsed);
  return {};
}

std::string URI::GetSchemeAndAuthority() const {
  std::string result = scheme_ + ":";
  const std::string host = PercentEncode(host_);
  if (scheme_ == "file" || scheme_ == "content") {
    result += "//" + host;
  } else if (!host.empty()) {
    result += "//" + host;
    if (!port_.empty()) result += ":" + port_;
  }
  return result;
}

std::string URI::ToString() const {
  if (scheme_.empty() && host_.empty() && path_.empty()) return {};
  std::string result = GetSchemeAndAuthority() + EncodedPath(path_);
  if (!query_.empty()) result += "?" + ComposeQuery(query_);
  if (!fragment_.empty()) result += "#" + fragment_;
  return result;
}

std::string URI::EncodePath(std::string_view path) {
  const bool drive = IsDriveLetterText(path);
  std::string text(path);
  // "\" is an ordinary file-name character here; only Windows-form paths use it as separator.
  if (drive || path.starts_with("\\\\")) std::replace(text.begin(), text.end(), '\\', '/');
  std::string folded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    folded += text[i];
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') ++i;
  }
  return drive ? "/" + folded : folded;
}

URI URI::FromFilePath(std::string_view path) { return URI("file", "", EncodePath(path)); }

std::string URI::ToFilePath() const {
  if (path_.empty()) return {};
  const std::string_view rest = std::string_view(path_).substr(1);
  return IsDriveLetterText(rest) ? std::string(rest) : path_;
}

bool URI::IsFile() const { return scheme_ == "file" && (host_.empty() || host_ == "localhost"); }

bool URI::IsVelmorWebUri() const {
  return (scheme_ == "http" || scheme_ == "https") && IsWebDomain(host_);
}

void URI::SetScheme(std::string scheme) { scheme_ = Lowered(std::move(scheme)); }

void URI::SetHost(std::string host) { host_ = Lowered(std::move(host)); }

URI::Query URI::ParseQuery(std::string_view text) {
  Query query;
  for (const std::string& part : SplitString(text, "&", true)) {
    const std::size_t equals = part.find('=');
    std::string key = PercentDecode(std::string_view(part).substr(0, equals));
    std::string value = equals == std::string::npos ? std::string() : PercentDecode(part.substr(equals + 1));
    QueryParameterRef(query, std::move(key)) = std::move(value);
  }
  return query;
}

std::string URI::ComposeQuery(const Query& query) {
  std::string text;
  for (std::size_t i = 0; i < query.size(); ++i) {
    const auto& [key, value] = query[i];
    if (i > 0) text += '&';
    text += PercentEncode(key);
    if (!value.empty()) text += "=" + PercentEncode(value, "=");
  }
  return text;
}

std::string URI::PercentEncode(std::string_view text, std::string_view allowed) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(c) || allowed.find(c) != std::string_view::npos) {
      result += c;
    } else {
      result += '%';
      result += kHex[byte >> 4];
      result += kHex[byte & 0x0F];
    }
  }
  return result;
}

std::string URI::PercentDecode(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      result += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      result += text[i];
    }
  }
  return result;
}

void URI::ToLowerInPlace(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

std::vector<std::string> SplitString(std::string_view text, std::string_view delimiter, bool skipEmpty) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t found = delimiter.empty() ? std::string_view::npos : text.find(delimiter, start);
    const std::string_view part = text.substr(start, found == std::string_view::npos ? text.npos : found - start);
    if (!skipEmpty || !part.empty()) parts.emplace_back(part);
    if (found == std::string_view::npos) break;
    start = found + delimiter.size();
  }
  return parts;
}

}  // namespace velmor
