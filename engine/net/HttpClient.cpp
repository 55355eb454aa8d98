/*
 * Turns the static HttpClient calls into work for the current world's HttpSystem and turns its
 * replies back into text or pictures. Send and SendPicture start a transfer with a callback that
 * adapts the raw reply; Fetch and FetchPicture wrap those two in a shared state that an awaiting
 * routine polls. The settings and the offline switch are process-wide, while transfers belong to a
 * world. The encoding helpers at the end are pure functions on strings.
 */
#include "engine/net/HttpClient.h"

// The decoder itself is compiled once, in engine/render/Texture.cpp.
#include <stb/stb_image.h>

#include <algorithm>
#include <atomic>

#include "engine/core/World.h"
#include "engine/net/HttpSystem.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

std::atomic<bool> g_offline{false};

HttpSettings& Settings() {
  static HttpSettings s;
  return s;
}

// Creates the system on first use, so only the calls that start a transfer go through here;
// cancelling, counting and waiting use FindSystem and create nothing.
HttpSystem& Sys() { return World::Current().GetSystem<HttpSystem>(); }

std::shared_ptr<Texture> DecodePicture(const std::string& bytes) {
  // stb_image takes the length as an int, so a larger body is refused before the cast below could
  // change its value.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, n = 0;
  // The size is checked before decoding so that a small file cannot ask for a huge picture.
  if (!stbi_info_from_memory(data, len, &w, &h, &n)) return nullptr;
  // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and slip under the
  // cap.
  if (w <= 0 || h <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > Settings().maxPicturePixels)
    return nullptr;
  // The last argument forces four channels whatever the source holds, which is why the copy below
  // takes w * h * 4 bytes and ignores n.
  stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &n, 4);
  if (!pixels) return nullptr;
  auto t = std::make_shared<Texture>(w, h);
  std::copy(pixels, pixels + static_cast<size_t>(w) * h * 4, t->pixels().begin());
  stbi_image_free(pixels);
  return t;
}

}  // namespace

HttpRequest HttpRequest::Get(std::string url, HttpFields query) {
  return HttpRequest{HttpMethod::Get, std::move(url), std::move(query), {}, {}};
}

HttpRequest HttpRequest::Post(std::string url, HttpFields form) {
  return HttpRequest{HttpMethod::Post, std::move(url), std::move(form), {}, {}};
}

// Appends without looking for the same name, so a repeated header is kept twice, in call order.
HttpRequest& HttpRequest::Header(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

HttpRequest& HttpRequest::TrustCertificate(std::string pem) {
  trustedCertificatePem = std::move(pem);
  return *this;
}

HttpHandle HttpClient::Send(Component& host, HttpRequest request, TextCallback done) {
  // The body is moved out of the reply, so nothing may read it after this callback.
  return Sys().Start(host, std::move(request), [done = std::move(done)](HttpSystem::Reply& r) {
    if (!done) return;
    if (r.ok)
      done(std::move(r.body));
    else
      done(std::nullopt);
  });
}

HttpHandle HttpClient::SendPicture(Component& host, HttpRequest request, PictureCallback done) {
  return Sys().Start(host, std::move(request), [done = std::move(done)](HttpSystem::Reply& r) {
    if (!done) return;
    done(r.ok ? DecodePicture(r.body) : nullptr);
  });
}

HttpAwaiter<std::optional<std::string>> HttpClient::Fetch(Component& host, HttpRequest request) {
  using A = HttpAwaiter<std::optional<std::string>>;
  // The callback and the awaiter share ownership of the state, so it outlives whichever goes
  // first. The result is stored before done is set, since done is what lets the routine resume and
  // move the result out.
  auto state = std::make_shared<A::State>();
  Send(host, std::move(request), [state](std::optional<std::string> text) {
    state->result = std::move(text);
    state->done = true;
  });
  return A(state);
}

HttpAwaiter<std::shared_ptr<Texture>> HttpClient::FetchPicture(Component& host, HttpRequest request) {
  using A = HttpAwaiter<std::shared_ptr<Texture>>;
  auto state = std::make_shared<A::State>();
  SendPicture(host, std::move(request), [state](std::shared_ptr<Texture> picture) {
    state->result = std::move(picture);
    state->done = true;
  });
  return A(state);
}

void HttpClient::Cancel(HttpHandle handle) {
  if (!handle || !World::HasCurrent()) return;
  if (auto* s = World::Current().FindSystem<HttpSystem>()) s->Cancel(handle);
}

size_t HttpClient::inFlight() {
  if (!World::HasCurrent()) return 0;
  auto* s = World::Current().FindSystem<HttpSystem>();
  return s ? s->inFlight() : 0;
}

HttpSettings& HttpClient::settings() { return Settings(); }
void HttpClient::SetOffline(bool offline) { g_offline = offline; }
bool HttpClient::offline() { return g_offline; }

std::string HttpClient::Escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    // Without the cast a byte above 127 could be negative and index outside kHex. Byte 0xC3 gives
    // 12 and 3, written "%C3".
    auto c = static_cast<unsigned char>(ch);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                 c == '.' || c == '~';
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string HttpClient::EncodeFields(const HttpFields& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    // Separators go before every pair but the first: (a, 1), (b, x y) becomes "a=1&b=x%20y".
    if (i) out += '&';
    out += Escape(fields[i].first);
    out += '=';
    out += Escape(fields[i].second);
  }
  return out;
}

std::string HttpClient::WithQuery(std::string_view url, const HttpFields& query) {
  std::string out(url);
  if (!query.empty()) out += "?" + EncodeFields(query);
  return out;
}

void HttpClient::WaitForActivity(int timeoutMs) {
  if (!World::HasCurrent()) return;
  if (auto* s = World::Current().FindSystem<HttpSystem>()) s->WaitForActivity(timeoutMs);
}

void HttpClient::WaitForReplies(int timeoutMs) {
  if (!World::HasCurrent()) return;
  if (auto* s = World::Current().FindSystem<HttpSystem>()) s->WaitForReplies(timeoutMs);
}

}  // namespace engine
