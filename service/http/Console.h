#pragma once
// The operator console: the page at /admin/ and its JSON API under /admin/api/, answered only
// within an operator's session (a cookie), every change with the session's CSRF token.
#include <string>

namespace httplib {
class Server;
}  // namespace httplib

namespace nftservice {
struct Context;
}

namespace nftservice::admin {

void InstallConsole(Context& ctx, httplib::Server& server);

}  // namespace nftservice::admin
