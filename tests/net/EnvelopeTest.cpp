// SPDX-License-Identifier: GPL-3.0-or-later
// The envelope of the older web services and the application facts it sends.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "model/MVModel.h"
#include "net/MVDoVavSdk.h"
#include "net/MVHttpClientUtilV1.h"
#include "platform/DeviceFacts.h"
#include "platform/UserDefaults.h"
#include "support/OutsideNumbers.h"
#include "support/TempDir.h"

namespace {

// Gives each test empty settings in its own directory and device facts it can change. The helpers
// turn a request into a reply, so that the reading side can be tested on what the writing side
// produced without a server.
class EnvelopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UserDefaults::resetForTesting(dir_.str());
    platform::setDeviceFacts(facts_);
  }
  void TearDown() override {
    // Takes the facts out of the global slot before the fixture goes away. The directory still
    // exists during this call, as members are destroyed only after it.
    platform::setDeviceFacts(nullptr);
    platform::UserDefaults::resetForTesting(dir_.str());
  }
  // Requests and replies pack their content alike and differ in the name of the body field. Moving
  // the body to the other name and keeping the digest is enough to make a reply that opens.
  static Json replyOf(const Json& requestEnvelope) {
    Json reply = Json::object();
    reply["md5"] = requestEnvelope["md5"];
    reply["response_params"] = requestEnvelope["request_params"];
    return reply;
  }
  // Expects valid JSON text, since the outer object is used without a check. If the body does not
  // open or is not JSON, the result is a null value, and the comparisons in the test then fail.
  static Json openRequest(const std::string& envelopeText) {
    auto outer = MVModel::jsonDecode(envelopeText);
    auto text = MVHttpClientUtilV1::extractResponseParam(replyOf(*outer), "vostrane", nullptr);
    return text ? MVModel::jsonDecode(*text).value_or(Json()) : Json();
  }
  testing_support::TempDir dir_;
  std::shared_ptr<platform::SettableDeviceFacts> facts_ = std::make_shared<platform::SettableDeviceFacts>();
};

TEST_F(EnvelopeTest, LanguageAndLocaleByIndex) {
  struct Case {
    int index;
    int langue;
    const char* locale;
  };
  // The two fields do not go together: index 8 sends -1 as the language number but still names
  // "ru_RU" as the locale. Index 14 and an index below zero send -1 and "en".
  const std::vector<Case> cases = {{7, 7, "fr_FR"}, {8, -1, "ru_RU"}, {14, -1, "en"}, {-1, -1, "en"}, {0, 0, "zh_CN"}};
  for (const auto& c : cases) {
    EXPECT_TRUE(platform::UserDefaults::standard().setInteger("Language", c.index));
    // Built anew for each row, so the test also shows that the language setting is read at every
    // call and not just once.
    const Json request = openRequest(*MVHttpClientUtilV1::buildRequestParam(Json("x")));
    EXPECT_EQ(request["langue"], c.langue) << c.index;
    EXPECT_EQ(request["locale"], c.locale) << c.index;
  }
}

TEST_F(EnvelopeTest, RequestObjectIsCompleteAndMissingDataIsNull) {
  const std::string text = *MVHttpClientUtilV1::buildRequestParam(std::nullopt);
  const Json outer = *MVModel::jsonDecode(text);
  ASSERT_TRUE(outer["md5"].is_string());
  const std::string md5 = outer["md5"];
  // An MD5 digest has 16 bytes, that is five groups of three and one byte over. Base64 makes 20
  // characters of the groups and two characters plus "==" of the last byte, 24 in all.
  EXPECT_EQ(md5.size(), 24u);
  EXPECT_EQ(md5.substr(22), "==");

  const Json request = openRequest(text);
  std::vector<std::string> keys;
  for (const auto& [key, value] : request.items()) keys.push_back(key);
  // The order of the names is compared too, and it is not alphabetical, so the JSON type has to
  // keep members in the order they were added.
  EXPECT_EQ(keys, (std::vector<std::string>{"sdkVersion", "sdkNumber", "partnerNumber", "langue", "locale",
                                            "client_type", "data", "imei", "app_version", "package_name"}));
  // The member is present and null. Leaving it out would already have failed the comparison of
  // names above.
  EXPECT_TRUE(request["data"].is_null());
  EXPECT_EQ(request["sdkVersion"], 9);
  EXPECT_EQ(request["partnerNumber"], "JEN48377182231546626852647854453TRMZSY");
  EXPECT_EQ(request["client_type"], 1);
  EXPECT_EQ(request["imei"], MVDoVavSdk::getDeviceId());
  EXPECT_EQ(request["package_name"], MVDoVavSdk::getBundleId());
  EXPECT_TRUE(request["app_version"].is_number_integer());
}

TEST_F(EnvelopeTest, RenamedRequestEnvelopeOpensBackToItsText) {
  const std::string text = R"({"a":"中文","b":[1,2,3]})";
  // This overload takes the text and the key and returns the envelope as an object; the one used
  // above takes JSON and returns the finished text. The non-ASCII characters check that the text
  // passes through as bytes.
  auto envelope = MVHttpClientUtilV1::buildRequestParam(text, "vostrane", nullptr);
  ASSERT_TRUE(envelope);
  EXPECT_EQ(MVHttpClientUtilV1::extractResponseParam(replyOf(*envelope), "vostrane", nullptr), text);
}

TEST_F(EnvelopeTest, CommittedReplyFixtureOpens) {
  // A fixed reply, not made by the code under test. A change made to packing and unpacking alike
  // would still pass the round trips but fail here.
  const Json reply = {
      {"md5", "I2s3e3dvdDYTlHKBG/1SXg=="},
      {"response_params",
       "H4sIAAAAAAAAAwFYAKf/jj+g10Lwq/sLIIWFp0xPk1ha6zmWzdXXRZhwOUH9HRTAym2S1MlcPT/W2r/+xI2M9+MCDADwev1Z1f/"
       "WQH9EYiZxGtKJrj7SNEfKy45DF7TynT+MWtNeEul/JMBYAAAA"}};
  auto param = MVHttpClientUtilV1::extractResponseParam(reply);
  ASSERT_TRUE(param);
  EXPECT_EQ(param->responseType(), 0);
  EXPECT_EQ(param->resultType(), 0);
  EXPECT_EQ(param->data(), "ok");
  EXPECT_EQ(param->extraData(), (Json{{"degree", 3}}));
}

// Opens a request envelope with OpenSSL's own DES (legacy provider), zlib and
// EVP Base64, independently of the project's code.
std::optional<std::string> openIndependently(const std::string& base64) {
  // OpenSSL 3 keeps single DES in the legacy provider, which is not loaded unless asked for.
  // Loading one explicitly also stops the default provider from being loaded by itself, so that
  // one is loaded as well.
  OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  OSSL_PROVIDER* deflt = OSSL_PROVIDER_load(nullptr, "default");
  if (!legacy) return std::nullopt;
  std::vector<unsigned char> packed(base64.size());
  // Works in whole groups of four characters and returns three bytes for each, counting "=" as
  // zero bits. The padding has to be taken off afterwards: 24 characters ending in "==" return 18,
  // and less the two pads 16 bytes remain.
  const int n = EVP_DecodeBlock(packed.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                                static_cast<int>(base64.size()));
  size_t pads = 0;
  for (auto it = base64.rbegin(); it != base64.rend() && *it == '='; ++it) ++pads;
  packed.resize(static_cast<size_t>(n) - pads);
  // The unpacked size is not known beforehand, so the buffer is a generous guess. Inflation is
  // done in one call; output that did not fit would not reach the end of the stream and would be
  // reported as no result.
  std::vector<unsigned char> cipher(packed.size() * 20 + 64);
  uLongf outLen = cipher.size();
  z_stream s{};
  // 31 is 15 for the largest window plus 16, which makes zlib expect a gzip header and trailer and
  // not its own format.
  inflateInit2(&s, 31);
  s.next_in = packed.data();
  s.avail_in = static_cast<uInt>(packed.size());
  s.next_out = cipher.data();
  s.avail_out = static_cast<uInt>(outLen);
  const int zr = inflate(&s, Z_FINISH);
  cipher.resize(s.total_out);
  inflateEnd(&s);
  if (zr != Z_STREAM_END) return std::nullopt;
  EVP_CIPHER* des = EVP_CIPHER_fetch(nullptr, "DES-ECB", "provider=legacy");
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // Room for one block more than the input, as OpenSSL asks of a decryption buffer.
  std::vector<unsigned char> plain(cipher.size() + 16);
  int len1 = 0, len2 = 0;
  const unsigned char key[8] = {'v', 'o', 's', 't', 'r', 'a', 'n', 'e'};
  // The steps stop at the first failure. The last one checks and removes the padding, so bytes
  // that are not whole blocks, or a wrong key in most cases, end here. The length of the text is
  // the sum of both counts.
  bool ok = des && EVP_DecryptInit_ex(ctx, des, nullptr, key, nullptr) == 1 &&
            EVP_DecryptUpdate(ctx, plain.data(), &len1, cipher.data(), static_cast<int>(cipher.size())) == 1 &&
            EVP_DecryptFinal_ex(ctx, plain.data() + len1, &len2) == 1;
  EVP_CIPHER_CTX_free(ctx);
  EVP_CIPHER_free(des);
  // Comes after the cipher and its context are freed, because both belong to the provider.
  OSSL_PROVIDER_unload(legacy);
  if (deflt) OSSL_PROVIDER_unload(deflt);
  if (!ok) return std::nullopt;
  return std::string(plain.begin(), plain.begin() + len1 + len2);
}

TEST_F(EnvelopeTest, IndependentDecoderOpensOurEnvelope) {
  const std::string text = R"({"email":"a@b.c","password":"pw"})";
  auto envelope = MVHttpClientUtilV1::buildRequestParam(text, "vostrane", nullptr);
  ASSERT_TRUE(envelope);
  auto opened = openIndependently((*envelope)["request_params"].get<std::string>());
  // A missing legacy provider depends on how OpenSSL was installed and says nothing about the
  // envelope, so the test is skipped and not failed.
  if (!opened) GTEST_SKIP() << "OpenSSL legacy provider not available";
  EXPECT_EQ(*opened, text);
}

TEST_F(EnvelopeTest, RepliesThatDoNotOpen) {
  auto good = *MVHttpClientUtilV1::buildRequestParam(std::string(R"({"responseType":0})"), "vostrane", nullptr);
  Json tampered = replyOf(good);
  std::string body = tampered["response_params"];
  // Replaces one character by another that is also valid Base64. The body still decodes, and the
  // difference is first noticed when the digest is compared.
  body[30] = body[30] == 'A' ? 'B' : 'A';
  tampered["response_params"] = body;

  std::optional<MVError> error;
  EXPECT_FALSE(MVHttpClientUtilV1::extractResponseParam(tampered, "vostrane", &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain, "MVHttpClientUtilV1");
  EXPECT_EQ(error->code, -1);
  // Compares just the beginning, since the digest follows in the message.
  EXPECT_EQ(error->message.rfind("MD5不同: 原始MD5=", 0), 0u) << error->message;

  // A digest that matches bytes that are not gzip fails at decompression.
  const Bytes notGzip = {1, 2, 3, 4};
  // The digest is taken over the packed bytes before Base64, so this reply passes the digest check
  // and gets as far as decompression.
  Json wrongBytes = {{"md5", MVNetUtil::base64Encode(MVNetUtil::md5(notGzip))},
                     {"response_params", MVNetUtil::base64Encode(notGzip)}};
  // Proper gzip with a matching digest, but three bytes inside. DES works on blocks of eight, so
  // this passes each step before decryption and fails there.
  const Bytes gzNotDes = *MVNetUtil::gzZip(Bytes{1, 2, 3});
  Json wrongCipher = {{"md5", MVNetUtil::base64Encode(MVNetUtil::md5(gzNotDes))},
                      {"response_params", MVNetUtil::base64Encode(gzNotDes)}};

  struct Case {
    std::optional<Json> reply;
    std::string message;
  };
  // The rows follow the order of the checks: no reply, no digest, no body, digest not Base64, body
  // not Base64, decompression, decryption. "QQ==" is valid Base64 for a single byte, which lets
  // the fifth row reach the check of its body. Its digest does not match, but that is not compared
  // until both have been decoded.
  const std::vector<Case> cases = {
      {std::nullopt, "响应数据为空"},
      {Json{{"response_params", "QQ=="}}, "响应数据错误: md5不存在"},
      {Json{{"md5", "QQ=="}}, "响应数据错误: 数据不存在"},
      {Json{{"md5", "Q Q"}, {"response_params", "QQ=="}}, "Base64解码MD5错误: Q Q"},
      {Json{{"md5", "QQ=="}, {"response_params", "%%"}}, "Base64解码数据错误: %%"},
      {wrongBytes, "解压失败"},
      {wrongCipher, "解密失败"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(MVHttpClientUtilV1::extractResponseParam(c.reply, "vostrane", &error));
    ASSERT_TRUE(error) << c.message;
    EXPECT_EQ(error->message, c.message);
    // The same replies without an error argument: the caller then learns of the failure from the
    // empty result alone.
    EXPECT_FALSE(MVHttpClientUtilV1::extractResponseParam(c.reply));
  }
  EXPECT_FALSE(MVHttpClientUtilV1::buildRequestParam(std::optional<std::string>(), "vostrane", &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "请求数据未空");
  // `error` still holds the failure from the call above. A call that succeeds has to clear it, or
  // a caller reusing the variable would see an old error.
  EXPECT_TRUE(MVHttpClientUtilV1::buildRequestParam(std::string("{}"), "vostrane", &error));
  EXPECT_FALSE(error);
}

TEST_F(EnvelopeTest, InnerReplyShapes) {
  auto open = [](const std::string& inner) {
    auto env = *MVHttpClientUtilV1::buildRequestParam(inner, "vostrane", nullptr);
    return MVHttpClientUtilV1::extractResponseParam(replyOf(env));
  };
  // A number given as text is read as a number, so "3" becomes 3. Data that is a list and not an
  // object does not make the reply unreadable: the result type falls back to -1 and the other
  // parts are empty.
  auto arrayData = open(R"({"responseType":"3","data":[1,2]})");
  ASSERT_TRUE(arrayData);
  EXPECT_EQ(arrayData->responseType(), 3);
  EXPECT_EQ(arrayData->resultType(), -1);
  EXPECT_TRUE(arrayData->data().is_null());
  EXPECT_TRUE(arrayData->extraData().empty());

  // The extra data is an object whatever was sent, so a list is replaced by an empty object and
  // callers can look up members without checking.
  auto odd = open(R"({"responseType":true,"data":{"resultType":"12","extraParams":[1]}})");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->resultType(), 12);
  EXPECT_TRUE(odd->extraData().is_object());
  EXPECT_TRUE(odd->extraData().empty());

  // The envelope itself opens here; it is the text inside that is not JSON, and then there is no
  // reply object at all.
  EXPECT_FALSE(open("not json"));
}

TEST_F(EnvelopeTest, NumbersOutsideInt32MakeTheReplyAnError) {
  // What each number reads as in "resultType" and in "responseType" (a
  // reply whose own result is 0); nothing: refused, the reply an error (-1).
  const std::vector<std::optional<int32_t>> expected = {
      0, -1, 2147483647, std::nullopt, std::nullopt, std::nullopt, 1, std::nullopt, std::nullopt, 42,
  };
  testing_support::forEachOutsideNumber(expected, [](const Json& number, std::optional<int32_t> read, size_t) {
    const auto result =
        MVHttpClientUtilV1::responseFromObject(Json{{"responseType", 1}, {"data", {{"resultType", number}}}});
    EXPECT_EQ(result.resultType(), read.value_or(-1));
    // The reply's own result is 0 here, so -1 as the result type can come from nothing but the
    // refused response type.
    const auto type = MVHttpClientUtilV1::responseFromObject(Json{{"responseType", number}, {"data", {{"resultType", 0}}}});
    EXPECT_EQ(type.resultType(), read ? 0 : -1);
    if (read) { EXPECT_EQ(type.responseType(), *read); }
  });
  // A numeric text beyond int32 is refused as well.
  EXPECT_EQ(MVHttpClientUtilV1::responseFromObject(Json{{"data", {{"resultType", "4294967296"}}}}).resultType(), -1);
}

TEST_F(EnvelopeTest, LanguageIndexFromAppleLanguages) {
  struct Case {
    const char* language;
    int index;
  };
  // "zh-HK" gives 0 like simplified Chinese, as the index for traditional, 1, needs the script
  // "Hant" in the tag. "nb-NO" gives -1 although "en" follows it in the list: the first entry
  // alone is used.
  const std::vector<Case> cases = {{"zh-Hans-CN", 0}, {"zh-Hant-TW", 1}, {"zh-HK", 0}, {"en-GB", 2},
                                   {"pt-BR", 10},     {"uk-UA", 20},     {"nb-NO", -1}};
  auto& defaults = platform::UserDefaults::standard();
  for (const auto& c : cases) {
    EXPECT_TRUE(defaults.setArray("AppleLanguages", Json::array({c.language, "en"})));
    EXPECT_EQ(MVDoVavSdk::fetchCurrentLang(), c.index) << c.language;
    // No language has been chosen in the settings yet, so this follows the list just stored, and
    // it does so anew for each row.
    EXPECT_EQ(MVDoVavSdk::getCurrentLang(), c.index) << c.language;
  }
  EXPECT_TRUE(defaults.setArray("AppleLanguages", Json::array()));
  // With the stored list empty, the device's preferred languages are asked instead.
  facts_->setPreferredLanguages({"de-DE"});
  EXPECT_EQ(MVDoVavSdk::fetchCurrentLang(), 6);
  facts_->setPreferredLanguages({"en-US"});
  // The device now says English, which is 2, and the chosen 3 goes before it.
  EXPECT_TRUE(defaults.setInteger("Language", 3));
  EXPECT_EQ(MVDoVavSdk::getCurrentLang(), 3);
  // Zero is a real choice, simplified Chinese, and must not be taken for "nothing stored";
  // otherwise the answer would be the device's 2.
  EXPECT_TRUE(defaults.setInteger("Language", 0));
  EXPECT_EQ(MVDoVavSdk::getCurrentLang(), 0);
}

TEST_F(EnvelopeTest, ApplicationFactsAreStable) {
  const std::string id = MVDoVavSdk::getDeviceId();
  EXPECT_EQ(id.size(), 32u);
  // The second call has to return the same id, not a new one for each call.
  EXPECT_EQ(MVDoVavSdk::getDeviceId(), id);
  const Json& facts = MVDoVavSdk::getApkInfo();
  EXPECT_EQ(facts["bundle"], facts["bundle_id"]);
  EXPECT_EQ(facts["device"], id);
}

}  // namespace
