// SPDX-License-Identifier: GPL-3.0-or-later
// Tests talk only to the peers they started, on ports they chose: no client
// reaches a broker of the machine on the default broker port. Installed by
// every test program's entry point: an attempt on that port is refused and
// fails the test during which it was made, naming the client.
#pragma once

namespace testing_support {

void guardTheDefaultBrokerPort();

}  // namespace testing_support
