// SPDX-License-Identifier: GPL-3.0-or-later
// The messaging layer: storing and paging messages in "im.db", emoji
// conversion, record conversion and a send-to-receive round trip on the
// loopback service's worker thread.
#include <atomic>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchDocuments.h"
#include "family/EmojiConvertor.h"
#include "family/IMUtil.h"
#include "family/MVIMDataManager.h"
#include "family/MVYuntxIMHelper.h"
#include "platform/LoopbackMessaging.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/MessagingDevice.h"
#include "platform/Paths.h"
#include "platform/ProjectConstants.h"
#include "bench/Kept.h"

namespace {

// Sender and receiver are the same for every i, so all messages belong to one conversation. Id and
// timestamp both follow from i: received(5) has the id "m5" and the time 1450000000005, one above
// that of received(4), so a higher i is a later message.
std::shared_ptr<MVMessage> received(int i) {
  auto message = MVMessage::textMessageWithText("message number " + std::to_string(i));
  message->_messageId = "m" + std::to_string(i);
  message->_from = "bob";
  message->_to = "me";
  message->_timestamp = 1'450'000'000'000ull + static_cast<uint64_t>(i);
  return message;
}

void BM_StoreThousandReceivedMessages(benchmark::State& state) {
  bench_support::Documents documents("im-store");
  // The store is a shared instance, so it is reset once the temporary folder is in place and again
  // at the end, while `documents` is still alive.
  MVIMDataManager::resetForTesting();
  auto store = MVIMDataManager::sharedManager();
  for (auto _ : state) {
    // Every iteration saves the same ids, m0 to m999, so the sessions of the previous one are
    // cleared first, with the clock stopped. Building each message does count towards the time.
    state.PauseTiming();
    bench_support::kept(store->deleteAllIMSession(), "clearing of the sessions");
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) bench_support::kept(store->saveInMessage(received(i)), "message");
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  MVIMDataManager::resetForTesting();
}
BENCHMARK(BM_StoreThousandReceivedMessages)->Unit(benchmark::kMillisecond);

void BM_LoadPageOfThirty(benchmark::State& state) {
  bench_support::Documents documents("im-page");
  MVIMDataManager::resetForTesting();
  auto store = MVIMDataManager::sharedManager();
  std::optional<std::string> session;
  for (int i = 0; i < 1000; ++i) {
    auto message = received(i);
    bench_support::kept(store->saveInMessage(message), "message");
    // received() sets no session id, so it is read from the message after the save; the last one
    // serves for the page query.
    session = message->_sessionId;
  }
  for (auto _ : state) benchmark::DoNotOptimize(store->loadMessageInSession(session, 3));
  MVIMDataManager::resetForTesting();
}
BENCHMARK(BM_LoadPageOfThirty)->Unit(benchmark::kMicrosecond);

// About 10 KB of chat text; with codes, one carrier emoji every 20 characters.
std::string chatText(bool withCodes) {
  const auto carriers = EmojiConvertor::sharedInstance().getEmojisOfSoftbank();
  std::string text;
  // The size is tested before a piece is added, so the text ends a little above 10240 bytes: a
  // piece is 29 bytes in UTF-8, and without codes 354 pieces give 10266.
  for (size_t i = 0; text.size() < 10 * 1024; ++i) {
    text += "今天晚上一起吃饭 ok? ";
    // Cycles through the carrier list, which must not be empty because its size is the divisor.
    if (withCodes) text += carriers[i % carriers.size()];
  }
  return text;
}

// Argument 0 is text without carrier codes, which shows the cost of the scan alone; argument 1
// adds the replacements.
void BM_EmojiToUnicode(benchmark::State& state) {
  const std::string text = chatText(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(EmojiConvertor::sharedInstance().convertEmojiSoftbankToUnicode(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_EmojiToUnicode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_EmojiToCarrier(benchmark::State& state) {
  // The input is the Unicode form of the same chat text, converted before the clock starts; the
  // byte rate counts this converted text.
  const std::string text =
      *EmojiConvertor::sharedInstance().convertEmojiSoftbankToUnicode(chatText(state.range(0) != 0));
  for (auto _ : state) benchmark::DoNotOptimize(EmojiConvertor::sharedInstance().convertEmojiUnicodeToSoftbank(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_EmojiToCarrier)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ConvertThereAndBack(benchmark::State& state) {
  // Argument 0 converts a text message, argument 1 an image message; each iteration times both
  // directions together.
  auto message = state.range(0) == 0 ? MVMessage::textMessageWithText("晚饭好了, come down")
                                     : MVMessage::imageMessageWithPath("/tmp/pictures/p.jpg", "");
  message->_from = "me";
  message->_to = "bob";
  message->_remotePath = "loopback-media://7/p.jpg";
  for (auto _ : state) benchmark::DoNotOptimize(IMUtil::fromYuntx(IMUtil::toYuntx(message)));
}
BENCHMARK(BM_ConvertThereAndBack)->Arg(0)->Arg(1);

// Counts the facade's received messages.
class Counter : public MVYuntxIMHelperDelegate {
 public:
  // `count` is a plain int that the benchmark's thread reads, so this callback has to arrive on
  // that thread, through the manual run loop.
  void onIMReceiveMessage(const std::shared_ptr<MVMessage>&) override { ++count; }
  int count = 0;
};

void BM_LoopbackRoundTrip(benchmark::State& state) {
  bench_support::Documents documents("im-trip");
  auto loop = std::make_shared<platform::ManualRunLoop>();
  // The manual loop becomes the main queue before the service and the facade exist, so main-queue
  // work runs only when this function runs the loop.
  platform::setMainQueue(loop);
  bench_support::kept(platform::UserDefaults::standard().setObject("im_token", Json("me")), "token");
  MVIMDataManager::resetForTesting();
  MVYuntxIMHelper::resetForTesting();
  auto service = platform::LoopbackMessagingService::create(platform::LoopbackMessagingService::Delivery::Worker,
                                                            platform::Paths::caches() + "/loopback-media");
  auto& device = platform::MessagingDevice::shared();
  device.setClient(service->makeClient());
  auto facade = MVYuntxIMHelper::sharedInstance();
  device.setDelegate(facade);
  auto counter = std::make_shared<Counter>();
  facade->setDelegate(counter);
  facade->login("me", "me", nullptr);
  auto bob = service->makeClient();
  bob->login(platform::im::LoginInfo{"bob", 1, std::string(project::kMessagingAppKey),
                                     std::string(project::kMessagingAppToken)},
             nullptr);
  // Lets the worker finish both logins, then drains what they posted, so that no login work falls
  // into the first timed round trip.
  service->waitIdle();
  loop->runUntilIdle();

  platform::im::Message message;
  message.to = "me";
  message.userData = "{\"morvekMessageType\":0}";
  platform::im::Body body;
  body.kind = 1;
  body.text = "round trip";
  message.body = body;
  for (auto _ : state) {
    // The count is taken before sending, so a quick delivery cannot be missed: at 4 the wait ends
    // at 5. One message is under way at a time, which makes this a latency figure. The wait is
    // bounded, so a lost message ends the run with an error.
    const int before = counter->count;
    bob->sendMessage(message, nullptr);
    if (!loop->runUntil([&] { return counter->count > before; }, 10000)) {
      state.SkipWithError("no delivery");
      break;
    }
  }
  // Also reached after a failed delivery. The worker comes to rest before the shared objects are
  // reset, and the main queue is taken away last.
  service->waitIdle();
  device.resetForTesting();
  MVYuntxIMHelper::resetForTesting();
  MVIMDataManager::resetForTesting();
  platform::setMainQueue(nullptr);
}
BENCHMARK(BM_LoopbackRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
