// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/family/screens/ChatScreenFixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "ui/kit/ProgressHUD.h"
#include <fstream>
#include <numbers>

namespace family_screens {
namespace {

using ui::test::isShown;

// Makes mono samples at 48 kHz with a peak of 12000. Against the 16-bit full scale of 32768 that
// is a level of about 0.37. The sample count is cut to a whole number, so 2.5 seconds give 120000
// samples.
std::vector<int16_t> tone(double seconds, double hz = 440) {
  std::vector<int16_t> out(static_cast<size_t>(seconds * 48000));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<int16_t>(12000 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / 48000));
  return out;
}

class ChatVoiceTest : public ChatScreenTest {
 protected:
  void voiceMode() {
    // A failed ASSERT leaves only this helper, not the test that called it, which goes on with its
    // next line.
    ASSERT_TRUE(tap(*chat_->voiceButton()));
    settle();
  }
  // Holds the talk button while `seconds` of a tone come in, then lets go.
  void hold(double seconds, bool releaseInside = true) {
    touchDown(*chat_->talkButton());
    audio_->feed(tone(seconds));
    // The clock goes half a second past the end of the tone, so everything fed is due before the
    // button is let go: hold(0.4) keeps it down for 0.9 seconds.
    advance(seconds + 0.5);
    touchUp(releaseInside);
    // The condition is never true, so the loop runs for its whole limit. That gives work from
    // other threads time to arrive, also in cases where nothing is expected and there is no event
    // to wait for.
    loop().runUntil([] { return false; }, 300);
    settle();
  }
  // Finds every .amr file in the documents folder, whoever wrote it, so files made by voiceFile
  // would count too. The directory order is unspecified: index the result only when it holds a
  // single file.
  std::vector<std::filesystem::path> recordings() {
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::directory_iterator(documents()))
      if (e.path().extension() == ".amr") found.push_back(e.path());
    return found;
  }
  // A voice message file of `seconds` of silence.
  std::string voiceFile(const std::string& name, int seconds) {
    const auto path = documents() / name;
    // The encoder takes 8000 samples a second, unlike the 48000 of tone().
    const Bytes bytes = platform::amr::encodeFile(std::vector<int16_t>(static_cast<size_t>(seconds) * 8000, 0));
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
};

TEST_F(ChatVoiceTest, HoldingTheTalkButtonRecordsAndSendsAnAmrFile) {
  annOnline();
  openChat();
  voiceMode();
  touchDown(*chat_->talkButton());
  EXPECT_TRUE(audio_->inputRunning());
  EXPECT_EQ(chat_->recordLabel()->text(), "手指上划,取消发送");
  // The last subview is the topmost one: the amplitude picture lies over the rest of the screen
  // while recording, and no longer does once the message is sent.
  EXPECT_EQ(chat_->view()->subviews().back(), chat_->amplitudeView());
  audio_->feed(tone(2.5));
  advance(3);
  // The tone's level (0.37) picks its step of the amplitude ladder. The
  // level comes through the messaging service's thread: it is waited for.
  EXPECT_TRUE(waitFor([&] { return chat_->amplitudeView()->image().sameAs(ui::Image::named("press_speak_icon_04")); }))
      << "the amplitude picture does not show the tone's level";
  touchUp(true);
  ASSERT_TRUE(waitFor([&] { return annPeer_->received().size() == 1; }));
  const auto files = recordings();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename().string().substr(0, 3), "tmp");
  // The name is "tmp", then 14 characters that depend on the clock, then the counter. 3 + 14 = 17,
  // so the check starts just after the part that changes.
  EXPECT_EQ(files[0].filename().string().substr(17), "001.amr");
  std::ifstream in(files[0], std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "#!AMR\n");
  // After the 6-byte header come frames of 13 bytes, each holding 20 ms. Fifty frames make a
  // second, hence the 650 bytes below; 2.5 seconds are 125 frames or 1625 bytes. The tolerance of
  // 0.1 seconds allows five frames either way.
  EXPECT_EQ((bytes.size() - 6) % 13, 0u);
  EXPECT_NEAR(static_cast<double>(bytes.size() - 6) / 650, 2.5, 0.1);
  ASSERT_EQ(rows(), 1);
  EXPECT_EQ(chat_->messageArray()[0]->_messageType, 2);
  EXPECT_NE(chat_->view()->subviews().back(), chat_->amplitudeView());
  // 2.5 recorded seconds count as 2 whole seconds for the bubble width.
  EXPECT_EQ(cell(0)->bubbleView()->frame().width(), chat::voiceBubbleWidth(2));

  // Ann fetches the file the service copied and plays it: the tone at 48 kHz
  // on both channels.
  auto received = annPeer_->received()[0];
  ASSERT_TRUE(received.body);
  EXPECT_EQ(received.body->kind, 2);
  // The path is set before the download because it names where Ann's copy goes; the player below
  // reads the same path.
  received.body->localPath = (folder() / "ann.amr").string();
  // Empty means no answer yet, false means the fetch failed. The wait below ends on either, and
  // the next assert tells them apart.
  std::optional<bool> fetched;
  ann_->downloadMedia(received, [&](const platform::im::MaybeError& e, const platform::im::Message&) {
    fetched = platform::im::succeeded(e);
  });
  ASSERT_TRUE(loop().runUntil([&] { return fetched.has_value(); }, 10000));
  ASSERT_TRUE(*fetched);
  // Drops what was played so far, so the sample count below covers Ann's playback alone.
  audio_->clearPlayed();
  std::optional<int32_t> played;
  auto player = std::make_shared<platform::AmrVoicePlayer>(audio_);
  player->play(*received.body->localPath, [&](int32_t code) { played = code; });
  advance(4);
  // An empty optional never equals 200, so this also fails when the player did not call back.
  EXPECT_EQ(played, 200);
  const auto out = audio_->playedSamples();
  // Each frame decodes to 160 samples at 8 kHz, times 6 for 48 kHz, times 2 channels. 125 frames
  // give 240000 values.
  EXPECT_EQ(out.size(), (bytes.size() - 6) / 13 * 160 * 6 * 2);
  int loud = 0;
  // Left and right values alternate, so the even start and the step of 2 keep i on the left
  // channel and i + 1 on the right. Starting at 48000 skips the first half second. A pair counts
  // when it is above half the tone's peak and equal on both sides.
  for (size_t i = 48000; i < out.size(); i += 2) loud += std::abs(out[i]) > 6000 && out[i] == out[i + 1];
  EXPECT_GT(loud, 1000);
}

// The recording counter starts again in every run: a recording kept from an
// earlier run in the same second keeps its file, the new one takes the next
// free name.
TEST_F(ChatVoiceTest, ARecordingOfALaterRunKeepsAnEarlierOnesFile) {
  openChat();
  voiceMode();
  // The current time with counter 1 gives the name the new recording would try first, so the clash
  // is certain as long as the clock stays in the same second.
  const auto kept = documents() / chat::voiceFileName(platform::currentClock()->now(), 1);
  std::ofstream(kept, std::ios::binary) << "kept";
  hold(2);
  std::ifstream in(kept, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "kept");
  ASSERT_EQ(rows(), 1);
  const auto sent = chat_->messageArray()[0];
  EXPECT_EQ(sent->_messageType, 2);
  EXPECT_NE(sent->_localPath, kept.string());
  EXPECT_EQ(std::filesystem::path(sent->_localPath.value_or("")).filename().string().substr(17), "002.amr");
  EXPECT_EQ(recordings().size(), 2u);
}

TEST_F(ChatVoiceTest, ReleasesAndLimits) {
  openChat();
  voiceMode();
  // Sliding away and letting go there: nothing sent, the file stays.
  touchDown(*chat_->talkButton());
  audio_->feed(tone(2));
  advance(1);
  // The point is given in the button's own coordinates, 200 above its top edge. The finger goes
  // out, back in and out again to show that the hint follows it both ways.
  touchMove(chat_->talkButton()->convertPoint({10, -200}, nullptr));
  EXPECT_EQ(chat_->recordLabel()->text(), "松开手指,取消发送");
  touchMove(chat_->talkButton()->convertPoint({10, 10}, nullptr));
  EXPECT_EQ(chat_->recordLabel()->text(), "手指上划,取消发送");
  touchMove(chat_->talkButton()->convertPoint({10, -200}, nullptr));
  advance(1.5);
  touchUpAt(chat_->talkButton()->convertPoint({10, -200}, nullptr));
  loop().runUntil([] { return false; }, 300);
  settle();
  EXPECT_EQ(rows(), 0);
  // Cancelling drops the message but not the recorded file.
  EXPECT_EQ(recordings().size(), 1u);

  // Too short.
  hold(0.4);
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"录音时间过太短"});
  EXPECT_EQ(rows(), 0);
  advance(3);

  // Sixty seconds: the recording ends by itself and is sent.
  touchDown(*chat_->talkButton());
  // Up to 13 rounds of 5 seconds feed 65 seconds, more than the limit of sixty. The loop stops
  // early once the message has its row.
  for (int i = 0; i < 13 && rows() == 0; ++i) {
    audio_->feed(tone(5));
    advance(5.2);
    loop().runUntil([] { return false; }, 50);
  }
  ASSERT_TRUE(waitFor([&] { return rows() == 1; }));
  // 60 seconds are 3000 frames, 39006 bytes with the header. The exact size shows that sound past
  // the limit is not written.
  EXPECT_EQ(std::filesystem::file_size(*chat_->messageArray()[0]->_localPath), 6u + 60 * 650);
  // The finger was still down when the recording ended by itself. Lifting it now must not send a
  // second message.
  touchUp(true);
  loop().runUntil([] { return false; }, 300);
  settle();
  EXPECT_EQ(rows(), 1);
  advance(3);

  // Without a sound input the recording fails.
  platform::setAudioPlatform(std::make_shared<platform::NoAudioPlatform>());
  // hold() still feeds audio_, but that is no longer the installed platform.
  hold(2);
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"录音失败"});
  EXPECT_EQ(rows(), 1);
}

TEST_F(ChatVoiceTest, PlayingStoppingAndFetching) {
  annOnline();
  // Both stored messages lie in the past and one tick apart, which fixes them as rows 0 and 1 and
  // leaves row 2 for Ann's later message.
  const uint64_t t = now() - 60000;
  auto mine = MVMessage::voiceMessageWithPath(voiceFile("mine.amr", 3), "mine.amr");
  mine->_from = "me";
  mine->_to = "g42";
  mine->_isGroup = true;
  mine->_timestamp = t;
  mine->_messageId = "v1";
  EXPECT_TRUE(MVIMDataManager::sharedManager()->saveOutMessage(mine, std::nullopt));
  auto gone = MVMessage::voiceMessageWithPath((documents() / "gone.amr").string(), "gone.amr");
  gone->_from = "me";
  gone->_to = "g42";
  gone->_isGroup = true;
  gone->_timestamp = t + 1;
  gone->_messageId = "v2";
  EXPECT_TRUE(MVIMDataManager::sharedManager()->saveOutMessage(gone, std::nullopt));
  openChat();
  ASSERT_EQ(rows(), 2);
  // The length comes from the file size.
  EXPECT_EQ(cell(0)->displayMessage()->_duration, 3);
  EXPECT_EQ(dynamic_cast<ChatViewVoiceCell&>(*cell(0)).lengthLabel()->text(), "3″");
  EXPECT_EQ(cell(1)->bubbleView()->frame().width(), 140);

  ASSERT_TRUE(tap(*cell(0)->bubbleView()));
  settle();
  ASSERT_TRUE(chat_->playVoiceMessage());
  EXPECT_TRUE(chat_->playVoiceMessage()->_isPlay);
  // One second into a three-second voice, so the second tap falls in the middle of the playback.
  advance(1);
  ASSERT_TRUE(tap(*cell(0)->bubbleView()));  // again: stops
  settle();
  EXPECT_FALSE(chat_->playVoiceMessage());
  // Five more seconds would be enough to play the remaining two. An unchanged count shows that the
  // sound itself stopped, not just the row's state.
  const size_t played = audio_->playedSamples().size();
  advance(5);
  EXPECT_EQ(audio_->playedSamples().size(), played);
  ASSERT_TRUE(tap(*cell(1)->bubbleView()));  // own voice without its file: nothing
  EXPECT_FALSE(chat_->playVoiceMessage());

  // Played to its end: the row goes back.
  ASSERT_TRUE(tap(*cell(0)->bubbleView()));
  advance(4);
  ASSERT_TRUE(waitFor([&] { return !chat_->playVoiceMessage(); }));
  EXPECT_FALSE(chat_->messageArray()[0]->_isPlay);

  // A voice from Ann: fetched on the first tap, played on the next.
  platform::im::Message m;
  m.to = "g42";
  m.isGroup = true;
  m.userData = "{\"morvekMessageType\":0}";
  platform::im::Body body;
  body.kind = 2;
  body.localPath = voiceFile("ann-voice.amr", 2);
  body.displayName = "ann-voice.amr";
  m.body = body;
  // The file moves out of the documents folder. The message holds its own copy of the body, so the
  // body has to be assigned again after the path changes.
  std::filesystem::rename(*body.localPath, folder() / "ann-voice.amr");
  body.localPath = (folder() / "ann-voice.amr").string();
  m.body = body;
  ann_->sendMessage(m, nullptr);
  ASSERT_TRUE(waitFor([&] { return rows() == 3; }));
  auto annVoice = chat_->messageArray()[2];
  // Without a file at its local path the voice has to be fetched when tapped.
  std::filesystem::remove(*annVoice->_localPath);
  cell(2);
  // Only the next fetch fails; the second tap further down gets the file.
  me_->failNextFetch();
  // The fetch answers once the progress was looked at.
  me_->holdNextCompletion();
  ASSERT_TRUE(tap(*cell(2)->bubbleView()));
  ASSERT_TRUE(ui::ProgressHUD::HUDForView(chat_->view().get()));
  EXPECT_EQ(ui::ProgressHUD::HUDForView(chat_->view().get())->labelText(), "正在获取文件");
  me_->releaseHeld();
  ASSERT_TRUE(waitFor([&] {
    // One copy of the list is kept so that both iterators belong to the same vector.
    const auto shown = shownToasts();
    return std::find(shown.begin(), shown.end(), "获取文件失败") != shown.end();
  }));
  settle();
  advance(3);
  ASSERT_TRUE(tap(*cell(2)->bubbleView()));
  ASSERT_TRUE(waitFor([&] {
    auto hud = ui::ProgressHUD::HUDForView(chat_->view().get());
    return std::filesystem::exists(*annVoice->_localPath) && (!hud || hud->isHiding());
  }));
  // A finished fetch does not start the playback; that takes another tap.
  EXPECT_FALSE(chat_->playVoiceMessage());
  ASSERT_TRUE(tap(*cell(0)->bubbleView()));
  EXPECT_EQ(chat_->playVoiceMessage(), chat_->messageArray()[0]);
  // Another voice: the first stops, the second plays.
  ASSERT_TRUE(tap(*cell(2)->bubbleView()));
  EXPECT_EQ(chat_->playVoiceMessage(), annVoice);
  EXPECT_FALSE(chat_->messageArray()[0]->_isPlay);
  EXPECT_TRUE(annVoice->_isPlay);

  // A press on the talk button stops the playback before recording.
  voiceMode();
  touchDown(*chat_->talkButton());
  EXPECT_FALSE(chat_->playVoiceMessage());
  EXPECT_FALSE(annVoice->_isPlay);
  // Letting go outside the button cancels the recording, so no new row appears and the row numbers
  // used below stay valid.
  touchUp(false);
  loop().runUntil([] { return false; }, 200);
  settle();
  ASSERT_TRUE(tap(*chat_->voiceButton()));
  settle();

  // Deleting any message stops the playback.
  ASSERT_TRUE(tap(*cell(2)->bubbleView()));
  ASSERT_EQ(chat_->playVoiceMessage(), annVoice);
  // The deleted row 1 is not the one playing, which is row 2; the playback stops all the same.
  longPress(*cell(1)->bubbleView());
  ASSERT_TRUE(chooseMenuItem("删除"));
  EXPECT_FALSE(chat_->playVoiceMessage());
}

TEST_F(ChatVoiceTest, TheAudioRouteOfTheScreen) {
  audio_->simSession()->clearLog();
  openChat();
  EXPECT_EQ(audio_->simSession()->log(),
            (std::vector<std::string>{"category PlayAndRecord", "active 1", "override speaker"}));
  audio_->simSession()->clearLog();
  nav_->pop(false);
  settle();
  // The whole log is compared, so order and number of the calls count. Leaving the screen sets the
  // category and activates again; only the speaker override is taken back.
  EXPECT_EQ(audio_->simSession()->log(),
            (std::vector<std::string>{"category PlayAndRecord", "active 1", "override none"}));
}

}  // namespace
}  // namespace family_screens
