// SPDX-License-Identifier: GPL-3.0-or-later
// The request types of the web client, one row each: the server and path a
// type goes to, how it is sent, and how its reply is read (the test of
// success, the callback it answers, its own failure codes).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "net/MVWebService.h"

namespace webservice {

// A reply as the client reads it.
struct Reply {
  int64_t type = 0;
  int32_t code = 1;  // 0 usable, 1 no usable reply, 2 server failure
  std::optional<MVWebResponseParam> response;

  bool usable() const { return code == 0 && response.has_value(); }
  int32_t resultType() const { return response ? response->resultType() : 0; }
  const Json& data() const {
    static const Json kNull;
    return response ? response->data() : kNull;
  }
  bool dataPresent() const { return usable() && !data().is_null(); }
  bool dataObject() const { return usable() && data().is_object(); }
};

enum class Server { User, Official, Guide, Forum, Video };

// How a request goes out: straight to its server, or first offered to the
// built-in database, which may answer it itself or change its data.
enum class Sender { Plain, BuiltInFirst };

// What a reply gives: whether the type's test passed, how to hand the result
// on, and the server's remotes for the built-in join.
struct Evaluation {
  bool success = false;
  std::function<void(MVWebService&, const WebServiceAnswers&)> deliver;
  std::optional<WebRecords<MVRemote>> remotes;
};

using Evaluate = Evaluation (*)(MVWebService&, const Reply&);
using OwnCode = int64_t (*)(int32_t resultType);  // 0: the type has no code of its own for it

struct TypeEntry {
  int64_t type;
  Server server;
  const char* path;
  Evaluate evaluate;     // null: no success callback exists
  OwnCode ownCode;       // null: none
  bool everyFailureOne;  // programme guide and web images: every failure is code 1
  Sender sender = Sender::Plain;
};

// The row of a request type; null for a number that names none.
const TypeEntry* entryOf(int64_t type);

// The types whose replies and failures the built-in database may answer.
bool joinsBuiltIn(int64_t type);

}  // namespace webservice
