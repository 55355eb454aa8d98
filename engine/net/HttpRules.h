#pragma once
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/net/HttpClient.h"

namespace engine {

// The request rules every HTTP backend keeps (curl on the desktop, fetch in the browser).

// `prefix` in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
bool HasLineBreakOrNul(std::string_view s);
// Why a request cannot be sent at all, or "" when it can.
std::string RequestRefusal(const HttpRequest& r);
// The host component still lives and its object is active.
bool HostAlive(const Ref<Component>& host);
bool IsRedirect(long status);

}  // namespace engine
