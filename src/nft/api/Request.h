/*
 * Joins the typed operations to the text transport of NFTServer. Get and Post fix the HTTP method
 * and call Request, which wraps the typed callback in one that takes text, and Send delivers the
 * body or none to it.
 */
#pragma once
// The request pattern every service operation follows: address, ordered fields, the login token
// when the operation needs one, the reply mapped onto the record, the side effect on success.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/net/HttpClient.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/api/Result.h"

namespace NFT {

enum class Auth { Open, Token };

template <class R>
void Request(engine::HttpMethod method, const std::string& url, engine::HttpFields fields, Auth auth,
             engine::Component* host, ResultCallback<R> callback,
             std::function<void(R& result, const std::string& text)> onSuccess = {}) {
  auto reply = [callback = std::move(callback), onSuccess = std::move(onSuccess)](std::optional<std::string> text) {
    std::optional<R> r = MapReply<R>(text);
    // Runs before the callback, so state stored by onSuccess is in place when the caller
    // continues. It gets the record by reference and may still change it. The text can be
    // dereferenced because MapReply gives no record without one.
    if (r && r->success && onSuccess) onSuccess(*r, *text);
    if (callback) callback(std::move(r));
  };
  // With Auth::Token and nobody logged in, the reply runs inside this call with none.
  NFTServer::Send(method, url, std::move(fields), auth == Auth::Token, host, std::move(reply));
}

template <class R>
void Get(const std::string& url, engine::HttpFields query, Auth auth, engine::Component* host, ResultCallback<R> callback,
         std::function<void(R&, const std::string&)> onSuccess = {}) {
  Request<R>(engine::HttpMethod::Get, url, std::move(query), auth, host, std::move(callback), std::move(onSuccess));
}

template <class R>
void Post(const std::string& url, engine::HttpFields form, Auth auth, engine::Component* host, ResultCallback<R> callback,
          std::function<void(R&, const std::string&)> onSuccess = {}) {
  Request<R>(engine::HttpMethod::Post, url, std::move(form), auth, host, std::move(callback), std::move(onSuccess));
}

}  // namespace NFT
