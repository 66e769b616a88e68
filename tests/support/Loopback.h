// SPDX-License-Identifier: GPL-3.0-or-later
// Loopback helpers for network tests.
#pragma once

namespace testing_support {

// A loopback port where nothing listens: bound, then closed again. A
// connection to 127.0.0.1 on it is refused.
int unusedLoopbackPort();

// The sockets' broker and discovery on closed loopback ports
// (SocketEndpoints::setCurrent): nothing a test starts without peers of its
// own reaches a broker or a socket of the machine.
void pointSocketsAtClosedLoopback();

}  // namespace testing_support
