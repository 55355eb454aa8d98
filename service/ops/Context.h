#pragma once
// What every operation is given: the service's shared state (options, store, keys, clock) and
// one request (its fields, its time, the player its token names).
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "service/Economy.h"
#include "service/Pki.h"
#include "service/Service.h"

namespace nftservice {
namespace settle {
class ChainRuntime;
}
class Metrics;

using json = nlohmann::json;

// A request the service cannot read: HTTP 400, nothing changes.
struct BadRequest {
  std::string msg;
};

constexpr size_t kMaxField = 1024;

// Lets at most one call a core the service may run on (its CPU affinity) through at once, in the
// order they came. A new wallet costs about a millisecond of arithmetic: sixteen of them sharing
// one core each finish after all sixteen, and the scheduler's slices add a long tail; taken one
// after another, each waits only for those before it.
class CoreQueue {
 public:
  CoreQueue();                   // as many at once as this process has cores
  explicit CoreQueue(int cores);
  long long Asked();  // turns asked for so far
  class Turn {
   public:
    explicit Turn(CoreQueue& q);
    ~Turn();
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

   private:
    CoreQueue& m_q;
  };

 private:
  // One a caller that waits: an ending turn wakes only the first (not every waiter, each of
  // which would wake, look and sleep again).
  struct Waiter {
    std::condition_variable cv;
    bool go = false;
  };
  std::mutex m_mutex;
  std::deque<Waiter*> m_waiting;
  long long m_asked = 0;
  int m_free = 1;  // turns nobody has
};

struct Context {
  ServiceOptions opt;
  CredentialFiles files;
  std::unique_ptr<RegistrationKey> regKey;
  std::string sealKey;  // service key: seals phrases and keys, keys the phrase index
  std::shared_ptr<Metrics> metrics;  // before db, which times its transactions into it
  std::unique_ptr<Store> db;
  std::unique_ptr<settle::ChainRuntime> chain;  // null when the service settles on no chain; goes before db
  int port = 0;
  std::mutex mailMutex;
  CoreQueue newWallets;  // the arithmetic of a new wallet (registration, import)

  long long Now() const;
  std::string Origin() const;               // https://HOST:PORT
  void Log(const std::string& line) const;  // unless quiet
};

// One request's fields (query string or form), as the HTTP front read them.
using Fields = std::multimap<std::string, std::string>;

// One request. Operations read its fields only through these readers: each caps the field's
// length (over it, or missing when required, or not plain UTF-8 text: BadRequest, HTTP 400) and
// checks its form (a wrong form: the Refusal the operation names).
struct Call {
  Context& ctx;
  const Fields& fields;
  long long now = 0;
  long long user = 0;
  std::string tokenHash;  // SHA-256 of the request's token (bytes)
  std::string peer;  // the client's address

  std::string Text(const char* key, size_t max = kMaxField) const;
  std::string OptionalText(const char* key, size_t max = kMaxField) const;  // empty when missing
  // Text whose tabs and line breaks read as spaces (a pasted phrase).
  std::string Words(const char* key, size_t max) const;
  // 1 to 15 digits.
  long long Id(const char* key, const Refusal& bad, size_t max = 32) const;
  std::optional<long long> OptionalId(const char* key, const Refusal& bad, size_t max = 32) const;
  // Ids joined by commas; none when missing or empty.
  std::vector<long long> IdList(const char* key, const Refusal& bad) const;
  // Decimal text with at most `decimals` places, at least one unit.
  long long Amount(const char* key, int decimals, const Refusal& bad) const;
  // An e-mail address, lower-cased.
  std::string Email(const char* key, const Refusal& bad) const;
  // 1 to `max` letters, digits, '_', '.' or '-'.
  std::string Word(const char* key, size_t max, const Refusal& bad) const;

 private:
  const std::string* Find(const char* key, bool required, size_t max) const;
};

using Operation = json (*)(Call&);

}  // namespace nftservice
