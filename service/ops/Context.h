#pragma once
// What every operation is given: the service's shared state (options, store, keys, clock) and
// one request (its fields, its time, the player its token names).
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "service/Economy.h"
#include "service/Pki.h"
#include "service/Service.h"

namespace nftservice {

using json = nlohmann::json;

// A request the service cannot read: HTTP 400, nothing changes.
struct BadRequest {
  std::string msg;
};

constexpr size_t kMaxField = 1024;

struct Context {
  ServiceOptions opt;
  CredentialFiles files;
  std::unique_ptr<RegistrationKey> regKey;
  std::string sealKey;  // service key: seals phrases and keys, keys the phrase index
  std::unique_ptr<Store> db;
  int port = 0;
  std::mutex mailMutex;

  long long Now() const;
  std::string Origin() const;  // https://HOST:PORT
  void Log(const std::string& line) const;  // unless quiet
};

// One request's fields (query string or form), as the HTTP front read them.
using Fields = std::multimap<std::string, std::string>;

struct Call {
  Context& ctx;
  const Fields& fields;
  long long now = 0;
  long long user = 0;
  std::string tokenHash;

  // A field's text; missing fields read as empty unless required.
  std::string Field(const char* key, bool required = true, size_t max = kMaxField) const;
};

using Operation = json (*)(Call&);

}  // namespace nftservice
