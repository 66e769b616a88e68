// SPDX-License-Identifier: GPL-3.0-or-later
// The prompt that asks the user to rate the application in its store. There
// is no store on the desktop: the Linux adapter keeps its configuration,
// records the events it is told and never prompts.
#pragma once

#include <memory>
#include <string>

#include "platform/ServiceCalls.h"

namespace platform {

struct RatingPromptConfig {
  bool debug = false;
  std::string appId;
  double daysUntilPrompt = 0;
  int usesUntilPrompt = 0;
  int significantEventsUntilPrompt = -1;  // -1: not counted
  double timeBeforeReminding = 0;         // days
  std::string remindButtonTitle;
  std::string rateButtonTitle;
  std::string cancelButtonTitle;
};

class RatingPrompt {
 public:
  virtual ~RatingPrompt() = default;
  virtual void configure(const RatingPromptConfig& config) = 0;
  virtual void appLaunched(bool canPromptForRating) = 0;
  virtual void appEnteredForeground(bool canPromptForRating) = 0;
  // Whether a prompt was ever shown.
  virtual bool hasPrompted() const = 0;
};

class LinuxRatingPrompt : public RatingPrompt, public ServiceCalls {
 public:
  void configure(const RatingPromptConfig& config) override;
  void appLaunched(bool canPromptForRating) override;
  void appEnteredForeground(bool canPromptForRating) override;
  bool hasPrompted() const override { return false; }
  const RatingPromptConfig& config() const { return config_; }

 private:
  RatingPromptConfig config_;
};

// The installed prompt; with none set, a LinuxRatingPrompt.
std::shared_ptr<RatingPrompt> ratingPrompt();
void setRatingPrompt(std::shared_ptr<RatingPrompt> prompt);

}  // namespace platform
