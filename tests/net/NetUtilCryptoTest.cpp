// SPDX-License-Identifier: GPL-3.0-or-later
// MD5, gzip, DES, URL helpers, system values and the device id.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "net/MVNetUtil.h"
#include "platform/DeviceFacts.h"
#include "platform/SystemInfo.h"
#include "support/TempDir.h"

namespace {

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// hexString answers nullopt for no bytes, so empty data becomes "" here, while a missing result
// becomes a visible mark. A comparison can then tell the two apart.
std::string hexOf(const std::optional<Bytes>& data) {
  if (!data) return "<absent>";
  return MVNetUtil::hexString(*data).value_or("");
}

TEST(NetUtilDigest, Md5OfTheEmptyMessage) {
  EXPECT_EQ(MVNetUtil::md5hex(Bytes{}), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(MVNetUtil::md5hexString(""), "d41d8cd98f00b204e9800998ecf8427e");
  // Base64 is applied to the 16 raw digest bytes and not to the hex text. 16 bytes leave a
  // remainder of one, hence the "==".
  EXPECT_EQ(MVNetUtil::base64Encode(MVNetUtil::md5(Bytes{})), "1B2M2Y8AsgTpgAmY7PhCfg==");
  EXPECT_EQ(MVNetUtil::md5hexString("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(NetUtilGzip, RoundTripsAndReadsPlainZlibGzip) {
  // 5004 bytes, a long run that packs well followed by an ending that differs.
  const Bytes input = bytesOf(std::string(5000, 'a') + "tail");
  auto packed = MVNetUtil::gzZip(input);
  ASSERT_TRUE(packed);
  // Guards the two index accesses below, which look for the gzip signature.
  ASSERT_GE(packed->size(), 2u);
  EXPECT_EQ((*packed)[0], 0x1F);
  EXPECT_EQ((*packed)[1], 0x8B);
  EXPECT_EQ(MVNetUtil::gzUnzip(*packed), input);

  // zlib itself reads what we wrote, and we read what zlib wrote.
  Bytes out(input.size());
  z_stream s{};
  // Window bits of 31 are 15 for the largest window plus 16, which makes zlib accept the gzip
  // wrapper and no other.
  ASSERT_EQ(inflateInit2(&s, 31), Z_OK);
  s.next_in = packed->data();
  s.avail_in = static_cast<uInt>(packed->size());
  s.next_out = out.data();
  // The buffer is exactly as long as the input. Z_STREAM_END from a single call thus shows that
  // the whole stream fits and that its checksum matched.
  s.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&s, Z_FINISH), Z_STREAM_END);
  inflateEnd(&s);
  EXPECT_EQ(out, input);

  Bytes theirs(1024);
  z_stream d{};
  ASSERT_EQ(deflateInit2(&d, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY), Z_OK);
  const Bytes text = bytesOf("hello from zlib");
  // The zlib field is not const by default, but deflate does not write to its input.
  d.next_in = const_cast<Bytef*>(text.data());
  d.avail_in = static_cast<uInt>(text.size());
  d.next_out = theirs.data();
  d.avail_out = static_cast<uInt>(theirs.size());
  ASSERT_EQ(deflate(&d, Z_FINISH), Z_STREAM_END);
  // Cuts the 1024-byte buffer down to the bytes that deflate wrote.
  theirs.resize(d.total_out);
  deflateEnd(&d);
  EXPECT_EQ(MVNetUtil::gzUnzippedString(theirs), "hello from zlib");
  EXPECT_EQ(MVNetUtil::gzUnzippedString(*MVNetUtil::gzZipString("abc")), "abc");
}

TEST(NetUtilGzip, RefusedInputsAreAbsent) {
  const Bytes input = bytesOf("some text to pack");
  auto packed = *MVNetUtil::gzZip(input);

  Bytes zlibWrapped(256);
  // Goes in as the capacity of the buffer and comes back as the length written.
  uLongf size = zlibWrapped.size();
  ASSERT_EQ(compress(zlibWrapped.data(), &size, input.data(), input.size()), Z_OK);
  zlibWrapped.resize(size);
  // Taking off the 2-byte zlib header and the 4-byte checksum leaves the bare deflate data.
  Bytes rawDeflate(zlibWrapped.begin() + 2, zlibWrapped.end() - 4);

  struct Case {
    const char* name;
    Bytes data;
  };
  // The truncated case loses 5 of the 8 trailer bytes. Its compressed data is complete, so
  // refusing it shows that the trailer is required too.
  const std::vector<Case> cases = {
      {"zlib wrapper", zlibWrapped},
      {"raw deflate", rawDeflate},
      {"truncated", Bytes(packed.begin(), packed.end() - 5)},
      {"empty", Bytes{}},
      {"garbage", bytesOf("not gzip at all")},
  };
  for (const auto& c : cases) EXPECT_FALSE(MVNetUtil::gzUnzip(c.data)) << c.name;
  EXPECT_FALSE(MVNetUtil::gzZip(Bytes{}));
  EXPECT_FALSE(MVNetUtil::gzZipString(""));

  // A second member and a stray zero byte follow the first. Decoding ends with the first member
  // and ignores the rest without an error.
  Bytes twoMembers = packed;
  auto second = *MVNetUtil::gzZip(bytesOf("second"));
  twoMembers.insert(twoMembers.end(), second.begin(), second.end());
  twoMembers.push_back(0x00);
  EXPECT_EQ(MVNetUtil::gzUnzip(twoMembers), input);
}

TEST(NetUtilDes, StandardAndPaddedVectors) {
  // The length of 8 is passed explicitly because the key is binary. The temporary bytes live until
  // the end of the statement, by which time the string has copied them.
  const std::string key(reinterpret_cast<const char*>(
                            MVNetUtil::dataFromHexString("0123456789ABCDEF")->data()),
                        8);
  auto cipher = MVNetUtil::desEncryptString("Now is the time for all ", key);
  ASSERT_TRUE(cipher);
  // The 24 characters already fill three blocks, so a whole pad block is added: 24 + 8 = 32. The
  // known vector covers the first 24 bytes, which is why the comparison stops there.
  ASSERT_EQ(cipher->size(), 32u);
  EXPECT_EQ(hexOf(Bytes(cipher->begin(), cipher->begin() + 24)),
            "3fa40e8a984d48156a271787ab8883f9893d51ec4b563b53");

  struct Case {
    std::string plain;
    std::string cipherHex;
  };
  // "abcdefgh" fills one block and gains a second made of padding alone. "{}" is filled up with
  // six bytes to a single block.
  const std::vector<Case> cases = {
      {"abcdefgh", "7a206d22168efbf5da1df6efab8c5649"},
      {"{}", "8c93c83950eca3ba"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hexOf(MVNetUtil::desEncryptString(c.plain, "vostrane")), c.cipherHex) << c.plain;
    EXPECT_EQ(MVNetUtil::desDecryptedString(*MVNetUtil::dataFromHexString(c.cipherHex), "vostrane"), c.plain);
  }
  // A whole pad block alone decrypts to empty data.
  EXPECT_EQ(MVNetUtil::desDecrypt(*MVNetUtil::dataFromHexString("da1df6efab8c5649"), "vostrane"), Bytes{});
  EXPECT_FALSE(MVNetUtil::desEncryptString("", "vostrane"));
}

TEST(NetUtilDes, LengthsKeysAndPads) {
  // Padding is added even to full blocks: 8 bytes become 16, and 1 byte becomes 8.
  EXPECT_EQ(MVNetUtil::desEncrypt(Bytes(8, 1), "k")->size(), 16u);
  EXPECT_EQ(MVNetUtil::desEncrypt(Bytes(1, 1), "k")->size(), 8u);
  // Encrypted data has to be a multiple of 8 bytes and not empty.
  EXPECT_FALSE(MVNetUtil::desDecrypt(Bytes(7, 1), "k"));
  EXPECT_FALSE(MVNetUtil::desDecrypt(Bytes{}, "k"));

  const Bytes plain = bytesOf("key handling");
  // Characters of the key after the eighth have no effect, and a shorter key is filled up with
  // zero bytes.
  EXPECT_EQ(MVNetUtil::desEncrypt(plain, "vostraneEXTRA"), MVNetUtil::desEncrypt(plain, "vostrane"));
  EXPECT_EQ(MVNetUtil::desEncrypt(plain, "abc"), MVNetUtil::desEncrypt(plain, std::string("abc\0\0\0\0\0", 8)));
  EXPECT_EQ(MVNetUtil::desDecrypt(*MVNetUtil::desEncrypt(plain, "abc"), "abc"), plain);

  // A consistent pad longer than a block is accepted; an inconsistent one is not.
  Bytes longPad(16, 16);
  auto enc = MVNetUtil::desEncrypt(longPad, "key");  // 24 bytes: data then a pad block
  ASSERT_TRUE(enc);
  // Dropping the real pad block puts the data's own bytes at the end, where they are read as the
  // pad. All 16 are removed, which leaves empty data.
  EXPECT_EQ(MVNetUtil::desDecrypt(Bytes(enc->begin(), enc->begin() + 16), "key"), Bytes{});
  Bytes badPad = bytesOf("1234567");
  // The last byte claims a pad of 9 in a block of 8 bytes, so decryption has to refuse it.
  badPad.push_back(9);
  auto encBad = MVNetUtil::desEncrypt(badPad, "key");
  EXPECT_FALSE(MVNetUtil::desDecrypt(Bytes(encBad->begin(), encBad->begin() + 8), "key"));
}

TEST(NetUtilUrl, BaseUrlsAndCachePaths) {
  EXPECT_EQ(MVNetUtil::getBaseURL("a/b.png?x=1"), "a/b.png");
  EXPECT_EQ(MVNetUtil::getBaseURL("a/b.png"), "a/b.png");
  EXPECT_EQ(MVNetUtil::getURLBaseName("http://h/p/img.JPG?v=2"), "img.JPG");

  testing_support::TempDir home;
  testing_support::ScopedEnv env("MORVEK_HOME", home.str().c_str());
  const std::string withExt = "http://127.0.0.1/p/img.JPG?v=2";
  // The name is the hash of the full address including the query, so "?v=2" and "?v=3" get
  // separate files. The extension comes from the part before the query and keeps its case.
  EXPECT_EQ(MVNetUtil::getRemoteFileLocalPath(withExt),
            MVNetUtil::cacheDirectory() + "/" + MVNetUtil::sha1hexString(withExt) + ".JPG");
  const std::string noExt = "http://127.0.0.1/p/file";
  EXPECT_EQ(MVNetUtil::getRemoteFileLocalPath(noExt),
            MVNetUtil::cacheDirectory() + "/" + MVNetUtil::sha1hexString(noExt));
  EXPECT_EQ(MVNetUtil::getRemoteFileLocalPath(""), "");
}

TEST(NetUtilHexFile, ReadsHexIgnoringWhiteSpace) {
  testing_support::TempDir dir;
  {
    // Both streams are temporaries that close at the end of their statements, so the files are
    // complete before they are read.
    std::ofstream(dir / "codes.txt") << "0a 0B\n\t1c\r\n";
    std::ofstream(dir / "blank.txt") << " \n\t";
  }
  EXPECT_EQ(hexOf(MVNetUtil::readHexFile((dir / "codes.txt").string())), "0a0b1c");
  // White space alone counts as no data, with the same answer as a missing file or an empty name.
  EXPECT_FALSE(MVNetUtil::readHexFile((dir / "blank.txt").string()));
  EXPECT_FALSE(MVNetUtil::readHexFile((dir / "missing.txt").string()));
  EXPECT_FALSE(MVNetUtil::readHexFile(""));
}

// Supplies one value for each way a result is turned into text. Names it does not know give
// nullopt, whereas "empty" gives a value without bytes.
class FixedSystemInfo : public platform::SystemInfo {
 public:
  std::optional<Bytes> valueForName(std::string_view name) const override {
    if (name == "text") return Bytes{'a', 'b', 0, 'z'};
    if (name == "binary") return Bytes{0xFF, 0x00, 0x10};
    if (name == "empty") return Bytes{};
    return std::nullopt;
  }
};

TEST(NetUtilSystemInfo, TextOrHex) {
  platform::setSystemInfo(std::make_shared<FixedSystemInfo>());
  // The text ends at the NUL, so the z after it is dropped. Bytes that are not text, as in the
  // next check, come back as hex in full.
  EXPECT_EQ(MVNetUtil::getSystemInfoByName("text"), "ab");
  EXPECT_EQ(MVNetUtil::getSystemInfoByName("binary"), "ff0010");
  // A value without bytes is reported as absent, just like an unknown name.
  EXPECT_FALSE(MVNetUtil::getSystemInfoByName("empty"));
  EXPECT_FALSE(MVNetUtil::getSystemInfoByName("nothing"));
  // Null brings back the built-in source, which the next two checks then read.
  platform::setSystemInfo(nullptr);
  EXPECT_EQ(MVNetUtil::getSystemInfoByName("kern.ostype"), "Linux");
  EXPECT_FALSE(MVNetUtil::getSystemInfoByName("hw.unknown"));
}

// Installs device facts that a test can change before it asks for the id, and removes them
// afterwards so that other tests see the default ones.
class DeviceIdTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::setDeviceFacts(facts_); }
  void TearDown() override { platform::setDeviceFacts(nullptr); }
  std::shared_ptr<platform::SettableDeviceFacts> facts_ = std::make_shared<platform::SettableDeviceFacts>();
};

TEST_F(DeviceIdTest, VendorIdGivesItsDigits) {
  facts_->setVendorIdentifier("6F9619FF-8B86-D011-B42D-00C04FC964FF");
  EXPECT_EQ(MVNetUtil::getUserDeviceUUID(), "6f9619ff8b86d011b42d00c04fc964ff");
  // With a vendor id at hand there is nothing to wait for.
  EXPECT_EQ(facts_->sleptMs(), 0);
}

TEST_F(DeviceIdTest, WithoutVendorIdFallsBackToNameBasedIds) {
  facts_->setVendorIdentifier(std::nullopt);
  const std::string first = MVNetUtil::getUserDeviceUUID();
  const std::string second = MVNetUtil::getUserDeviceUUID();
  for (const auto& id : {first, second}) {
    ASSERT_EQ(id.size(), 32u);
    // Index 12 holds the version digit, and 5 marks an id built from a name.
    EXPECT_EQ(id[12], '5');
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  }
  // Two calls must not give the same fallback id, so the name behind it has to change from call to
  // call.
  EXPECT_NE(first, second);
  // 10000 ms in total for the two calls, so each waits 5000 ms before it gives up on the vendor
  // id.
  EXPECT_EQ(facts_->sleptMs(), 2 * 500 * 10);
}

TEST(NetUtilUuid, NameBasedVectors) {
  // The result depends on the namespace as well as the name, so each vector passes the one it was
  // made for.
  const auto url = ir::ir_uuid_v5("http://python.org/", ir::kUuidNamespaceURL);
  EXPECT_EQ(MVNetUtil::hexString(url.data(), url.size()), "4c565f0d3f5a5890b41b20cf47701c5e");
  const auto dns = ir::ir_uuid_v5("python.org", ir::kUuidNamespaceDNS);
  EXPECT_EQ(MVNetUtil::hexString(dns.data(), dns.size()), "886313e13b8a53729b900c9aee199e5d");
}

TEST(NetUtilError, CarriesDomainCodeAndMessage) {
  const MVError e = MVNetUtil::errorWithDomain("D", -1, "消息");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(e, (MVError{"D", -1, "消息"}));
}

TEST(DeviceFactsLanguage, PosixLocalesBecomeLanguageTexts) {
  // The part after the dot is dropped and "_" becomes "-". Chinese also gets a script chosen by
  // region: CN and SG give Hans, TW gives Hant. "C", "POSIX" and an empty locale fall back to
  // "en".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"en_GB.UTF-8", "en-GB"}, {"zh_CN.UTF-8", "zh-Hans-CN"}, {"zh_SG", "zh-Hans-SG"}, {"zh_TW.Big5", "zh-Hant-TW"},
      {"C", "en"},           {"POSIX", "en"},            {"", "en"},             {"fr", "fr"},
  };
  for (const auto& [locale, language] : cases) EXPECT_EQ(platform::languageFromPosixLocale(locale), language) << locale;
}

TEST(DeviceFactsLanguage, EnvironmentOrder) {
  testing_support::ScopedEnv language("LANGUAGE", nullptr);
  testing_support::ScopedEnv all("LC_ALL", nullptr);
  // Both variables are set to different languages, so the answer shows that LC_MESSAGES goes
  // before LANG.
  testing_support::ScopedEnv messages("LC_MESSAGES", "de_DE.UTF-8");
  testing_support::ScopedEnv lang("LANG", "en_US.UTF-8");
  platform::DeviceFacts facts;
  EXPECT_EQ(facts.preferredLanguages().front(), "de-DE");
  // These guards change variables that earlier guards already hold. Destruction runs in reverse
  // order, so the inner ones go first. The same facts object then gives a new answer, so it reads
  // the environment on each call.
  testing_support::ScopedEnv none("LC_MESSAGES", nullptr);
  testing_support::ScopedEnv c("LANG", "C");
  EXPECT_EQ(facts.preferredLanguages(), std::vector<std::string>{"en"});
}

TEST(DeviceFactsVendor, KeptInTheDataFolder) {
  testing_support::TempDir home;
  testing_support::ScopedEnv env("MORVEK_HOME", home.str().c_str());
  platform::DeviceFacts facts;
  auto first = facts.vendorIdentifier();
  ASSERT_TRUE(first);
  // 32 digits and 4 dashes.
  EXPECT_EQ(first->size(), 36u);
  // A second request has to return the stored id and not make a new one.
  EXPECT_EQ(facts.vendorIdentifier(), first);
  EXPECT_EQ(facts.systemName(), "Linux");
}

}  // namespace
