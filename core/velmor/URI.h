#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmor {

// A resource name: local files ("file"), installed content ("content"), built-in effects
// (":/effects/..."), web addresses and table keys. Text is UTF-8 and handled byte by byte.
class URI {
 public:
  using Query = std::vector<std::pair<std::string, std::string>>;

  struct ParseResult {
    bool failed = false;
    std::string message;  // empty on success
  };

  // Assigning sets the value of the first pair with the key, or appends the pair.
  class QueryParameterRef {
   public:
    QueryParameterRef(Query& query, std::string key);
    QueryParameterRef& operator=(std::string value);

   private:
    Query& query_;
    std::string key_;
  };

  URI() = default;
  // Strict parse; a malformed text logs a warning and gives the empty URI.
  explicit URI(std::string_view text);
  // The parts as given, except that scheme and host are lower-cased.
  URI(std::string scheme, std::string host, std::string path);
  URI(std::string scheme, std::string host, std::string port, std::string path);

  // Also accepts text without a scheme ("host:8080/path").
  static URI ParseLenient(std::string_view text);
  // Fills `uri` from `text`; on failure `uri` is empty and the result carries the message.
  static ParseResult Parse(URI& uri, std::string_view text, bool strict);

  std::string ToString() const;
  std::string GetSchemeAndAuthority() const;

  static URI FromFilePath(std::string_view path);
  // A local path as a URI path: Windows-form paths (drive letter or leading "\\") get "/"
  // separators, doubled separators are folded, a drive letter gets a leading "/".
  static std::string EncodePath(std::string_view path);
  // The local path of the URI's path; looks at neither scheme nor host (test IsFile first).
  std::string ToFilePath() const;
  bool IsFile() const;
  // A web address on one of the maker's own domains.
  bool IsVelmorWebUri() const;

  const std::string& Scheme() const { return scheme_; }
  const std::string& Host() const { return host_; }
  const std::string& Port() const { return port_; }
  const std::string& Path() const { return path_; }
  const Query& QueryParameters() const { return query_; }
  Query& QueryParameters() { return query_; }
  const std::string& Fragment() const { return fragment_; }
  void SetScheme(std::string scheme);
  void SetHost(std::string host);

  static Query ParseQuery(std::string_view text);
  static std::string ComposeQuery(const Query& query);
  // Letters, digits and "-._~" stay; bytes in `allowed` stay; every other byte becomes "%XX".
  static std::string PercentEncode(std::string_view text, std::string_view allowed = {});
  // "%" and two hexadecimal digits become their byte; everything else is copied.
  static std::string PercentDecode(std::string_view text);
  static void ToLowerInPlace(std::string& text);

  friend bool operator==(const URI&, const URI&) = default;
  // Field by field in declaration order, strings byte-wise.
  friend std::strong_ordering operator<=>(const URI&, const URI&) = default;

 private:
  std::string scheme_;
  std::string host_;
  std::string port_;
  std::string path_;
  Query query_;
  std::string fragment_;
};

// `text` cut at each occurrence of `delimiter`; an empty text gives no parts.
std::vector<std::string> SplitString(std::string_view text, std::string_view delimiter, bool skipEmpty);

}  // namespace velmor
