// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/V2Client.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

#include "model/MVModel.h"
#include "net/MVNetUtil.h"

namespace {

std::string lowerTrimmed(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t");
  // Text of blanks alone counts as empty, which acceptsContentType treats as a missing type.
  if (start == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(" \t");
  std::string out(text.substr(start, end - start + 1));
  // The cast matters: std::tolower is undefined for negative values, which a plain char above 0x7F
  // can have.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

V2Client::V2Client(V2ClientConfig config) : config_(std::move(config)) {}

platform::HttpFields V2Client::requestFields(const std::optional<Json>& argument) {
  platform::HttpFields fields;
  if (!argument) return fields;
  try {
    const auto text = MVModel::jsonEncode(*argument);
    // Text that cannot be encoded, or an exception on the way, leaves the form empty; the request
    // is still sent, without "params".
    if (!text) return fields;
    if (auto encoded = MVNetUtil::encodeParam(*text)) fields.emplace_back("params", *encoded);
  } catch (...) {
  }
  return fields;
}

std::optional<MVHttpResponse> V2Client::readReplyText(std::string_view text) {
  try {
    // Each step can give nothing, and each has to succeed before the next: codec text to plain
    // text, plain text to JSON, JSON to the record.
    const auto plain = MVNetUtil::decodeParam(std::string(text));
    if (!plain) return std::nullopt;
    const auto value = MVModel::jsonDecode(*plain);
    if (!value) return std::nullopt;
    return MVHttpResponse::fromJson(*value);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<MVHttpResponse> V2Client::readReply(const Bytes& body) {
  // Not-UTF-8 bytes never pass: they are no Base64, and the parser refuses them.
  return readReplyText(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
}

bool V2Client::acceptsContentType(std::string_view contentType, const std::vector<std::string>& accepted,
                                  bool emptyBody) {
  // Without a ";" find gives npos and substr keeps the whole text. "Text/Plain; charset=utf-8"
  // becomes "text/plain".
  const std::string type = lowerTrimmed(contentType.substr(0, contentType.find(';')));
  if (type.empty()) return emptyBody;
  return std::any_of(accepted.begin(), accepted.end(), [&](const std::string& a) { return lowerTrimmed(a) == type; });
}

platform::HttpRequestHandle V2Client::doPost(const std::string& path, const std::optional<Json>& argument,
                                             Success onSuccess, Failure onFailure) const {
  platform::HttpOptions options;
  options.timeoutMs = config_.timeoutMs;
  options.acceptEncoding = config_.acceptEncoding;
  // The completion owns copies of all it needs and does not capture `this`, so a later setConfig,
  // or the end of this client, does not affect a request under way.
  auto accepted = config_.acceptedContentTypes;
  auto completion = [accepted = std::move(accepted), onSuccess = std::move(onSuccess),
                     onFailure = std::move(onFailure)](const platform::HttpResult& result) {
    if (!result.ok()) {
      if (onFailure) onFailure(V2Failure{result.error.value_or(platform::HttpError::Other), 0, {}});
      return;
    }
    const auto& response = *result.response;
    const bool statusOk = response.status >= 200 && response.status < 300;
    if (!statusOk || !acceptsContentType(response.contentType, accepted, response.body.empty())) {
      // An empty `transport` tells this case, a reply that came but was refused, from the one
      // above, where status stays 0.
      if (onFailure) onFailure(V2Failure{std::nullopt, response.status, response.contentType});
      return;
    }
    // A reply that passed the checks but cannot be read still goes to onSuccess, as an empty
    // optional; onFailure is not used for it.
    if (onSuccess) onSuccess(readReply(response.body));
  };
  return platform::httpClient()->postForm(config_.baseUrl + path, requestFields(argument), options,
                                          std::move(completion));
}

platform::HttpRequestHandle V2Client::postForCode(const std::string& path, const std::optional<Json>& argument,
                                                  int32_t unreadable, int32_t failed, CodeAndData done) const {
  // Both completions need the one `done`. Moving it into the first would leave nothing for the
  // second, so they share it.
  auto shared = std::make_shared<CodeAndData>(std::move(done));
  return doPost(
      path, argument,
      [shared, unreadable](const std::optional<MVHttpResponse>& reply) {
        if (!*shared) return;
        if (!reply) return (*shared)(unreadable, std::nullopt);
        // For any code but success the reply's data is dropped, even if it carried some.
        if (reply->errcode() != MVHttpResponse::kSuccess) return (*shared)(reply->errcode(), std::nullopt);
        (*shared)(MVHttpResponse::kSuccess, reply->data());
      },
      [shared, failed](const V2Failure&) {
        if (*shared) (*shared)(failed, std::nullopt);
      });
}
