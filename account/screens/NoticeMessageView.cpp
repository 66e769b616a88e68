// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/NoticeMessageView.h"

#include "account/MVDoVavUtil.h"
#include "account/NoticeMessageSeam.h"
#include "platform/DeviceProfile.h"
#include "store/MVDataManager.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/WebImageCache.h"
#include "ui/kit/Window.h"

namespace {

// Covers the key window with a notice: a dimmed background, a picture and a refuse button. The
// installed seam takes notices from MVDoVavUtil and displays them through NoticeMessageView::show,
// which creates the banner and then calls config to build its views and add it to the window. A
// tap on the picture or a press of the button ends in dismissThen, which removes the banner and
// runs the matching callback.
constexpr double kButtonWidth = 100;
constexpr double kButtonHeight = 36;
constexpr double kButtonGap = 30;

// Without a key window the size comes from the device profile. config then still builds the views
// but has no window to add them to.
ui::Rect screenRect() {
  if (ui::Window* window = ui::Application::sharedApplication().keyWindow()) return window->bounds();
  const auto profile = platform::deviceProfile();
  return ui::Rect(0, 0, profile.width, profile.height);
}

// The notice cache answers the home screen; the banner shows its pick.
class CachedNoticeSeam final : public NoticeMessageSeam {
 public:
  std::shared_ptr<MVNoticeMessage> getRandomNoticeMessageOfType(int32_t type) override {
    return MVDoVavUtil::getRandomNoticeMessageOfType(type);
  }
  void deleteNoticeMessage(const std::shared_ptr<MVNoticeMessage>& notice) override {
    MVDoVavUtil::deleteNoticeMessage(notice);
  }
  void show(const std::shared_ptr<MVNoticeMessage>& notice, std::function<void()> close,
            std::function<void()> link) override {
    NoticeMessageView::show(notice, std::move(close), std::move(link));
  }
};

}  // namespace

NoticeMessageView::NoticeMessageView(std::shared_ptr<MVNoticeMessage> notice, std::function<void()> close,
                                     std::function<void()> link)
    : View(screenRect()), message_(std::move(notice)), close_(std::move(close)), link_(std::move(link)) {}

std::shared_ptr<NoticeMessageView> NoticeMessageView::show(std::shared_ptr<MVNoticeMessage> notice,
                                                           std::function<void()> close, std::function<void()> link) {
  auto banner = std::make_shared<NoticeMessageView>(std::move(notice), std::move(close), std::move(link));
  // Kept out of the constructor because config calls shared_from_this, which works only once a
  // shared_ptr owns the banner.
  banner->config();
  return banner;
}

std::string NoticeMessageView::pictureAddress(const MVNoticeMessage& notice, int32_t language) {
  // Languages 0 and 1 take _img_url; any other, including the -1 that config passes without a
  // store, takes _img_url_en. A missing address becomes an empty string, with no fallback to the
  // other one.
  const auto& address = (language != 0 && language != 1) ? notice._img_url_en : notice._img_url;
  return address.value_or("");
}

void NoticeMessageView::config() {
  const ui::Rect area = bounds();
  dim_ = std::make_shared<ui::View>(area);
  dim_->setBackgroundColor(ui::Color::blackColor());
  dim_->setAlpha(kDimAlpha);
  addSubview(dim_);

  // An area of 400 x 800 gives a picture of 360 x 480 at (20, 160), centred both ways.
  const double width = area.size.width * 0.9;
  const double height = area.size.height * 0.6;
  picture_ = std::make_shared<ui::ImageView>(
      ui::Rect((area.size.width - width) / 2, (area.size.height - height) / 2, width, height));
  picture_->setContentMode(ui::ContentMode::ScaleAspectFit);
  picture_->setBackgroundColor(ui::Color::clearColor());
  picture_->setUserInteractionEnabled(true);
  // The banner owns the views and they own their handlers, so a strong capture here would keep the
  // banner alive for good.
  std::weak_ptr<NoticeMessageView> weak = std::static_pointer_cast<NoticeMessageView>(shared_from_this());
  picture_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->linkGestureHandler();
  }));
  addSubview(picture_);
  // A null notice or an empty address leaves the picture blank, while the tap and the button still
  // work.
  if (message_) {
    auto store = MVDataManager::sharedManager();
    const int32_t language = store ? store->curLang() : -1;
    const std::string address = pictureAddress(*message_, language);
    if (!address.empty()) ui::WebImageCache::shared().setImage(picture_, address, ui::Image());
  }

  // The button hangs below the picture's frame, not below the visible image: in the 400 x 800
  // example it starts at y = 640 + 30 = 670.
  const ui::Rect pictureFrame = picture_->frame();
  refuse_ = std::make_shared<ui::Button>(ui::Rect((area.size.width - kButtonWidth) / 2,
                                                  pictureFrame.maxY() + kButtonGap, kButtonWidth, kButtonHeight));
  refuse_->setTitle(platform::localized(kRefuseTitle));
  refuse_->setTitleColor(ui::Color::whiteColor());
  refuse_->setBackgroundColor(ui::Color::clearColor());
  refuse_->setCornerRadius(kButtonHeight / 2);
  refuse_->setBorderWidth(1);
  refuse_->setBorderColor(ui::Color::whiteColor());
  // Reacts when the finger lands, not when it lifts.
  refuse_->addTarget(ui::control_event::TouchDown, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->closeHandler();
  });
  addSubview(refuse_);

  // Comes last, so the window receives a banner whose views are complete.
  if (ui::Window* window = ui::Application::sharedApplication().keyWindow())
    window->addOverlay(shared_from_this());
}

void NoticeMessageView::dismissThen(const std::function<void()>& block) {
  // Keeps the banner alive while its block runs after it left the window.
  auto keep = shared_from_this();
  // The banner leaves the window before the block runs, so whatever the block shows is not covered
  // by it. An empty block just closes the banner.
  removeFromSuperview();
  if (block) block();
}

void NoticeMessageView::closeHandler() { dismissThen(close_); }

void NoticeMessageView::linkGestureHandler() { dismissThen(link_); }

void installNoticeMessageSeam() { setNoticeMessageSeam(std::make_shared<CachedNoticeSeam>()); }
