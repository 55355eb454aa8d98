/*
 * Answers with a guide page built into the program, or returns false with the response untouched
 * when there is none of that name.
 */
#include "service/http/GuidePages.h"

#include <httplib.h>

namespace nftservice {

bool ServeGuidePage(const std::string& name, httplib::Response& res) {
  // An empty name gives index.html, "rules" gives rules.html, and a name with a dot, such as
  // style.css, is used as it stands.
  const std::string file = name.empty() ? "index.html" : name.find('.') == std::string::npos ? name + ".html" : name;
  const EmbeddedFile* f = FindGuideFile(file);
  if (!f) return false;
  // Plain pages: no scripts, nothing from elsewhere, never framed.
  res.set_header("Cache-Control", "no-cache");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'self'; frame-ancestors 'none'");
  res.set_content(f->body.data(), f->body.size(), std::string(f->type));
  return true;
}

}  // namespace nftservice
