#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/System.h"
#include "engine/net/HttpClient.h"

namespace engine {

class HttpTransfers;

// The world's transfers (HttpTransfers), polled in EarlyUpdate: on the desktop one curl multi
// handle, in the browser its fetch. Dropping the world drops every transfer without a callback.
class HttpSystem : public System {
 public:
  HttpSystem();
  ~HttpSystem() override;

  struct Reply {
    bool ok = false;
    long status = 0;
    std::string body;
    std::string error;
  };
  using Done = std::function<void(Reply&)>;

  HttpHandle Start(Component& host, HttpRequest request, Done done);
  void Cancel(HttpHandle handle);
  size_t inFlight() const;
  void WaitForActivity(int timeoutMs);
  void WaitForReplies(int timeoutMs);

  void EarlyUpdate() override;
  SystemOrder order() const override { return SystemOrder::Http; }

  // A session recording sees every reply handed to the game (a request refused here apart, as a
  // replay refuses it again by itself), with the last word of its address's path.
  using ReplyObserver = std::function<void(const std::string& word, const Reply& reply)>;
  static void SetReplyObserver(ReplyObserver observer);
  // A replay of a recording answers the game's requests from it: nothing goes to the network. A
  // reply queued before a frame goes to the oldest waiting request with its word in that frame's
  // poll (or in the first poll after such a request is made).
  static void AnswerFromRecording(bool on);
  static bool answeringFromRecording();
  static void QueueRecordedReply(std::string word, Reply reply);
  static std::string PathWord(std::string_view url);

 private:
  std::unique_ptr<HttpTransfers> m_transfers;
};

}  // namespace engine
