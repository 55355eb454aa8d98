#pragma once
// What every HTTP backend of HttpSystem shares (curl on the desktop, fetch in the browser): the
// world's transfers in start order, each tied to its host component, cancelling, and delivery.
// A finished or refused transfer is handed to its callback early in the next poll, on the
// game's own stack, in start order; a transfer whose host is gone or inactive is dropped without
// a callback. A backend only moves the bytes and says what came back.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/net/HttpSystem.h"

namespace engine {

// One transfer as delivery sees it. A backend derives its own, whose destructor stops the
// transfer if it is still running.
struct HttpTransfer {
  uint64_t id = 0;
  Ref<Component> host;
  std::string url;  // as the caller gave it, without the query: the log line names it
  HttpSystem::Done done;
  bool finished = false;
  std::string refusal;  // set: fails at the next poll without touching the network
  std::optional<HttpSystem::Reply> recorded;  // a replay's answer, taken from the recording

  virtual ~HttpTransfer() = default;
  bool ready() const { return finished || !refusal.empty() || recorded; }
};

class HttpTransfers {
 public:
  virtual ~HttpTransfers() = default;

  HttpHandle Start(Component& host, HttpRequest request, HttpSystem::Done done);
  // Drops the transfer, also when it is finished and waiting for its callback in this poll.
  void Cancel(HttpHandle handle);
  size_t inFlight() const { return m_transfers.size(); }
  // Drops the transfers of dead hosts, moves the bytes, then delivers what is finished.
  void Poll();
  // Returns at once when nothing is in flight or something waits for delivery.
  void WaitForActivity(int timeoutMs);
  // Moves the bytes until every transfer in flight has finished (or failed), for at most
  // `timeoutMs`; delivery stays for the next poll. A replay's transfers wait for nothing.
  void WaitForReplies(int timeoutMs);

 protected:
  virtual std::unique_ptr<HttpTransfer> Make() = 0;
  // Sends an allowed request: "" once it is under way, else why it cannot be.
  virtual std::string Begin(HttpTransfer& t, HttpRequest request) = 0;
  // Moves the bytes of the transfers in flight and marks those that have finished.
  virtual void Progress() {}
  // Fills in the reply of a finished transfer that was not refused: an error text, or none
  // with the status and the body.
  virtual void Answer(HttpTransfer& t, HttpSystem::Reply& reply) = 0;
  // Blocks until a transfer in flight has activity, for at most `timeoutMs`.
  virtual void Wait(int) {}

  std::vector<std::unique_ptr<HttpTransfer>>& transfers() { return m_transfers; }
  // Destroys every transfer; a backend calls it before it tears down what they run on.
  void DropAll();

 private:
  void DropDeadHosts();
  void AnswerRecorded();
  void Deliver();

  std::vector<std::unique_ptr<HttpTransfer>> m_transfers;
  std::vector<std::unique_ptr<HttpTransfer>> m_delivering;  // finished, callbacks not yet run
  uint64_t m_nextId = 1;
};

// The error text of a reply body over the limit.
std::string BodyOverLimit(size_t cap);

}  // namespace engine
