// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "socket/SocketEndpoints.h"

namespace testing_support {

// Binding a TCP socket to port 0 makes the kernel pick a free loopback port, which getsockname
// reads back and closing gives up again; a failed step yields 0. The endpoint setter puts such
// ports into the default endpoints and makes the result current.
int unusedLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  ::close(fd);
  return bound ? ntohs(addr.sin_port) : 0;
}

void pointSocketsAtClosedLoopback() {
  // Starting from the defaults drops whatever endpoints were set before.
  auto endpoints = SocketEndpoints::defaults();
  endpoints.brokerHost = "127.0.0.1";
  endpoints.brokerPort = unusedLoopbackPort();
  endpoints.discoveryHost = "127.0.0.1";
  endpoints.discoveryPort = unusedLoopbackPort();
  SocketEndpoints::setCurrent(endpoints);
}

}  // namespace testing_support
