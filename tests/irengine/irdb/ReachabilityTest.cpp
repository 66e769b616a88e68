// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "net/MVNetUtil.h"
#include "platform/Reachability.h"

// Checks that the network answer follows whatever reachability is installed at that moment and is
// not remembered: it flips with the simulated one, and ends as not connected once nullptr is
// installed again.
TEST(Reachability, NetworkAnswerFollowsTheInstalledReachability) {
  platform::setReachability(nullptr);
  EXPECT_FALSE(MVNetUtil::isConnectedToNetwork());  // nothing installed: not connected

  auto sim = std::make_shared<platform::SimReachability>();
  platform::setReachability(sim);
  EXPECT_EQ(platform::reachability(), sim);
  EXPECT_FALSE(MVNetUtil::isConnectedToNetwork());
  sim->setReachable(true);
  EXPECT_TRUE(MVNetUtil::isConnectedToNetwork());
  sim->setReachable(false);
  EXPECT_FALSE(MVNetUtil::isConnectedToNetwork());

  platform::setReachability(nullptr);
  EXPECT_FALSE(MVNetUtil::isConnectedToNetwork());
}
