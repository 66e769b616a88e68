// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RatingPrompt.h"

#include "platform/ServiceSlot.h"

namespace platform {

// Keeps the rating settings and logs what the application reports. configure replaces the stored
// settings as a whole and records them too; the two event methods only add an entry and do not
// read the settings, so they act the same before configure as after it. The prompt is reached
// through a process-wide slot that makes a LinuxRatingPrompt when it is empty.
void LinuxRatingPrompt::configure(const RatingPromptConfig& config) {
  config_ = config;
  // config() shows only the latest settings, while each entry keeps the values of its own call.
  record("configure", Json{{"debug", config.debug},
                           {"appId", config.appId},
                           {"daysUntilPrompt", config.daysUntilPrompt},
                           {"usesUntilPrompt", config.usesUntilPrompt},
                           {"significantEventsUntilPrompt", config.significantEventsUntilPrompt},
                           {"timeBeforeReminding", config.timeBeforeReminding},
                           {"remindButtonTitle", config.remindButtonTitle},
                           {"rateButtonTitle", config.rateButtonTitle},
                           {"cancelButtonTitle", config.cancelButtonTitle}});
}

// There is no store to rate in on the desktop: the events are recorded and
// no prompt is ever shown, whatever the permission.
void LinuxRatingPrompt::appLaunched(bool canPromptForRating) {
  record("appLaunched", Json{{"canPromptForRating", canPromptForRating}});
}

void LinuxRatingPrompt::appEnteredForeground(bool canPromptForRating) {
  record("appEnteredForeground", Json{{"canPromptForRating", canPromptForRating}});
}

std::shared_ptr<RatingPrompt> ratingPrompt() { return serviceSlot<RatingPrompt, LinuxRatingPrompt>().get(); }

void setRatingPrompt(std::shared_ptr<RatingPrompt> prompt) {
  serviceSlot<RatingPrompt, LinuxRatingPrompt>().set(std::move(prompt));
}

}  // namespace platform
