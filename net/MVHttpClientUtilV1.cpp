// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/MVHttpClientUtilV1.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "model/MVModel.h"
#include "net/MVDoVavSdk.h"
#include "platform/Json.h"

namespace {

// Seals an operation's data into the text a web service takes, and opens a sealed reply into a
// record. Outgoing, the request object becomes JSON text, is enciphered, compressed, hashed and
// Base64-coded; incoming, the steps run in reverse, with the digest compared before anything is
// decompressed. In both directions an overload taking a key and an error slot does the work, and a
// short one supplies the envelope key and drops the error. Exceptions inside these four methods
// end as an empty result.
std::optional<Json> fail(std::optional<MVError>* error, std::string message) {
  if (error) *error = MVNetUtil::errorWithDomain(MVHttpClientUtilV1::kErrorDomain, -1, message);
  return std::nullopt;
}

// Fills the error through fail() and drops its empty Json result, because the text-returning
// methods need an empty optional of another type.
std::optional<std::string> failText(std::optional<MVError>* error, std::string message) {
  fail(error, std::move(message));
  return std::nullopt;
}

std::string lower(std::string text) {
  // The cast to unsigned char matters: std::tolower() is undefined for the negative values that a
  // plain char may hold.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A whole-number field of a reply: true and false as 1 and 0, a number or
// the leading digits of a text in int32 range, 0 for other kinds; nothing for
// a number outside that range (or not finite), which makes the reply unusable.
std::optional<int32_t> intValue(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number()) return platform::jsonNumber<int32_t>(value);
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    // strtoll() reports overflow through errno and does not clear it on success, so a stale ERANGE
    // would otherwise reject a good number.
    errno = 0;
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    // "12abc" gives 12 and "abc" gives 0, while "3000000000" fits a long long but not an int32_t
    // and gives nothing.
    if (errno == ERANGE || !std::in_range<int32_t>(number)) return std::nullopt;
    return static_cast<int32_t>(number);
  }
  return 0;
}

}  // namespace

// Indexes 14 and 17 have no entry and take the default, as does the -1 that stands for an
// unrecognised language.
std::string MVHttpClientUtilV1::getServerLocaleName(int32_t language) {
  switch (language) {
    case 0: return "zh_CN";
    case 1: return "zh_TW";
    case 2: return "en";
    case 3: return "ko_KR";
    case 4: return "ja_JP";
    case 5: return "it_IT";
    case 6: return "de_DE";
    case 7: return "fr_FR";
    case 8: return "ru_RU";
    case 9: return "tr_TR";
    case 10: return "pt_BR";
    case 11: return "es_ES";
    case 12: return "pl_PL";
    case 13: return "ro_RO";
    case 15: return "hi_IN";
    case 16: return "vi_VN";
    case 18: return "ms_MY";
    case 19: return "nl_NL";
    case 20: return "uk_UA";
    default: return "en";
  }
}

Json MVHttpClientUtilV1::buildRequestObject(const std::optional<Json>& data) {
  const Json& facts = MVDoVavSdk::getApkInfo();
  const int32_t language = MVDoVavSdk::getCurrentLang();
  Json request = Json::object();
  request["sdkVersion"] = kSdkVersion;
  request["sdkNumber"] = std::string(kSdkNumber);
  request["partnerNumber"] = std::string(kPartnerNumber);
  // Only indexes up to 7 are sent as they are; above that the language travels in locale alone.
  // Index 10 gives langue -1 with locale "pt_BR", and an index of -1 stays -1 with "en".
  request["langue"] = language <= 7 ? language : -1;
  request["locale"] = getServerLocaleName(language);
  request["client_type"] = 1;
  // The key is present even without data, holding JSON null.
  request["data"] = data ? *data : Json(nullptr);
  request["imei"] = facts.value("device", std::string());
  // atoi() takes the leading digits, so a build of "120" is sent as 120, "1.2.3" as 1, and a
  // missing one as 0.
  request["app_version"] = std::atoi(facts.value("build", std::string()).c_str());
  request["package_name"] = facts.value("bundle", std::string());
  return request;
}

std::optional<std::string> MVHttpClientUtilV1::buildRequestParam(const std::optional<Json>& data) {
  try {
    auto text = MVModel::jsonEncode(buildRequestObject(data));
    if (!text) return std::nullopt;
    // The optional text together with the key selects the overload below, which builds the
    // envelope as an object; that object is then encoded to JSON a second time.
    auto envelope = buildRequestParam(text, kEnvelopeKey, nullptr);
    if (!envelope) return std::nullopt;
    return MVModel::jsonEncode(*envelope);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<Json> MVHttpClientUtilV1::buildRequestParam(const std::optional<std::string>& text, std::string_view key,
                                                          std::optional<MVError>* error) {
  if (error) error->reset();
  try {
    if (!text) return fail(error, "请求数据未空");
    // The cipher step reads up to the first NUL and refuses empty text, so an empty request ends
    // here and not at the check above.
    auto ciphertext = MVNetUtil::desEncryptString(*text, key);
    if (!ciphertext) return fail(error, "加密错误");
    auto packed = MVNetUtil::gzZip(*ciphertext);
    if (!packed) return fail(error, "压缩错误");
    // The digest covers the compressed bytes, the same ones the body carries, so both must come
    // from packed. A failed md5() gives no bytes, which Base64 turns into empty text, and the
    // check below catches that too.
    const std::string digest = MVNetUtil::base64Encode(MVNetUtil::md5(*packed));
    if (digest.empty()) return fail(error, "Base64编码MD5错误");
    const std::string body = MVNetUtil::base64Encode(*packed);
    if (body.empty()) return fail(error, "Base64编码数据错误");
    Json envelope = Json::object();
    envelope["md5"] = digest;
    envelope["request_params"] = body;
    return envelope;
  } catch (...) {
    return fail(error, "请求数据未空");
  }
}

std::optional<std::string> MVHttpClientUtilV1::extractResponseParam(const std::optional<Json>& reply,
                                                                    std::string_view key,
                                                                    std::optional<MVError>* error) {
  if (error) error->reset();
  try {
    if (!reply || reply->is_null()) return failText(error, "响应数据为空");
    if (!reply->is_object()) return failText(error, "响应数据为空");
    auto md5Entry = reply->find("md5");
    if (md5Entry == reply->end()) return failText(error, "响应数据错误: md5不存在");
    auto dataEntry = reply->find("response_params");
    if (dataEntry == reply->end()) return failText(error, "响应数据错误: 数据不存在");
    // A value that is not a string is written out as JSON only so that the error message can show
    // it; the decoding below refuses it by kind.
    const std::string md5Text = md5Entry->is_string() ? md5Entry->get<std::string>() : md5Entry->dump();
    const std::string dataText = dataEntry->is_string() ? dataEntry->get<std::string>() : dataEntry->dump();
    std::optional<Bytes> digest = md5Entry->is_string() ? MVNetUtil::base64DecodeString(md5Text) : std::nullopt;
    if (!digest) return failText(error, "Base64解码MD5错误: " + md5Text);
    std::optional<Bytes> packed = dataEntry->is_string() ? MVNetUtil::base64DecodeString(dataText) : std::nullopt;
    if (!packed) return failText(error, "Base64解码数据错误: " + dataText);
    // A digest that decodes to no bytes has no hex form and becomes empty text, which cannot match
    // a computed digest of 32 digits.
    const std::string received = MVNetUtil::hexString(*digest).value_or("");
    const std::string computed = MVNetUtil::md5hex(*packed);
    // Lower-casing both sides keeps the result independent of the case either hex writer uses.
    if (lower(received) != lower(computed))
      return failText(error, "MD5不同: 原始MD5=" + received + ", 计算MD5=" + computed);
    auto ciphertext = MVNetUtil::gzUnzip(*packed);
    if (!ciphertext) return failText(error, "解压失败");
    // A key that does not match normally shows up here, as bad padding or as bytes that are not
    // UTF-8.
    auto text = MVNetUtil::desDecryptedString(*ciphertext, key);
    if (!text) return failText(error, "解密失败");
    return text;
  } catch (...) {
    return failText(error, "响应数据为空");
  }
}

MVWebResponseParam MVHttpClientUtilV1::responseFromObject(const Json& inner) {
  MVWebResponseParam param;
  if (!inner.is_object()) {
    param.setResultType(-1);
    return param;
  }
  if (auto it = inner.find("responseType"); it != inner.end()) {
    const auto type = intValue(*it);
    if (!type) {
      param.setResultType(-1);
      return param;
    }
    // Stored before "data" is looked at, so a record marked -1 further down still carries the
    // reply's responseType.
    param.setResponseType(*type);
  }
  auto data = inner.find("data");
  if (data == inner.end() || !data->is_object()) {
    param.setResultType(-1);
    return param;
  }
  // A missing resultType is no error: the record keeps the value it was constructed with.
  if (auto it = data->find("resultType"); it != data->end()) {
    const auto result = intValue(*it);
    if (!result) {
      param.setResultType(-1);
      return param;
    }
    param.setResultType(*result);
  }
  // Both payload entries are optional and are copied whatever their JSON kind.
  if (auto it = data->find("concernObj"); it != data->end()) param.setData(*it);
  if (auto it = data->find("extraParams"); it != data->end()) param.setExtraData(*it);
  return param;
}

std::optional<MVWebResponseParam> MVHttpClientUtilV1::extractResponseParam(const std::optional<Json>& reply) {
  try {
    if (!reply) return std::nullopt;
    auto text = extractResponseParam(reply, kEnvelopeKey, nullptr);
    if (!text) return std::nullopt;
    auto inner = MVModel::jsonDecode(*text);
    if (!inner) return std::nullopt;
    // An empty result means that the envelope or its JSON could not be opened; JSON that opened
    // but has the wrong shape still gives a record, with resultType -1.
    return responseFromObject(*inner);
  } catch (...) {
    return std::nullopt;
  }
}
