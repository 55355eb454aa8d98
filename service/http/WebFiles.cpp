/*
 * Serves static files from one root folder over HTTP. ServeWebFile resolves the root, turns an
 * empty path or a folder path into its index.html, checks the spelling of the name with
 * PlainRelative and then the real location with UnderRoot, which follows links. It picks a
 * compressed twin if Accepts allows one, answers 304 when the browser's tag still matches, and
 * otherwise hands httplib a provider that streams the file in pieces.
 */
#include "service/http/WebFiles.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace fs = std::filesystem;

namespace nftservice {

namespace {

// The canonical form of `p` when it is a regular file under `root` (a link that leads out of the
// root counts as outside).
bool UnderRoot(const fs::path& root, const fs::path& p, fs::path& out) {
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  if (ec || !fs::is_regular_file(c, ec)) return false;
  // Compared part by part, so with root /srv/page the file /srv/page2/a.js is outside; a plain
  // text prefix would let it in. The root must already be canonical, as ServeWebFile makes it.
  auto [rootEnd, at] = std::mismatch(root.begin(), root.end(), c.begin(), c.end());
  if (rootEnd != root.end()) return false;
  out = std::move(c);
  return true;
}

// Only plain relative names: no "..", no hidden files, no backslashes or NULs that another
// layer might read differently.
bool PlainRelative(const std::string& rel) {
  if (rel.empty() || rel.front() == '/') return false;
  for (char c : rel)
    if (c == '\\' || c == '\0') return false;
  size_t start = 0;
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    std::string_view seg(rel.data() + start, end - start);
    if (seg.empty() && end != rel.size()) return false;  // "a//b"
    // The leading dot covers "." and ".." as well as hidden names, in whichever part of the path
    // it stands.
    if (!seg.empty() && seg.front() == '.') return false;
    start = end + 1;
  }
  return true;
}

// Whether an Accept-Encoding header takes `coding`: named, or "*", with a weight above 0.
bool Accepts(const std::string& header, std::string_view coding) {
  // A coding's own entry beats the star wherever it stands: "*, br;q=0" refuses br but takes gzip.
  bool star = false;
  size_t start = 0;
  while (start < header.size()) {
    size_t end = header.find(',', start);
    if (end == std::string::npos) end = header.size();
    std::string item = header.substr(start, end - start);
    start = end + 1;
    std::string name = item.substr(0, item.find(';'));
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t") + 1);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t q = item.find("q=");
    bool weighted = q == std::string::npos || std::strtod(item.c_str() + q + 2, nullptr) > 0;
    if (name == coding) return weighted;
    if (name == "*") star = weighted;
  }
  return star;
}

std::string Etag(const fs::path& file, const std::string& encoding) {
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  auto time = fs::last_write_time(file, ec).time_since_epoch().count();
  char buf[64];
  std::snprintf(buf, sizeof buf, "\"%llx-%llx", static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(time));
  // The encoding is part of the tag, since the gzip and plain forms of one file are different
  // bytes and must not validate each other.
  return buf + (encoding.empty() ? "" : "-" + encoding) + "\"";
}

}  // namespace

fs::path WebRootBeside(const fs::path& program) {
  // For example, /srv/app/build/service gives /srv/app/build-web/page.
  return program.parent_path().parent_path() / "build-web" / "page";
}

fs::path DefaultWebRoot() {
  std::error_code ec;
  // Linux provides this link; where it cannot be read the result is an empty path.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : WebRootBeside(self);
}

std::string WebContentType(const fs::path& file) {
  static const std::unordered_map<std::string, std::string> types = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".wasm", "application/wasm"},
      {".data", "application/octet-stream"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".ttf", "font/ttf"},
      {".woff2", "font/woff2"},
      {".wav", "audio/wav"},
      {".ogg", "audio/ogg"},
      {".gz", "application/gzip"},
      {".br", "application/octet-stream"},
  };
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  auto t = types.find(ext);
  return t == types.end() ? "application/octet-stream" : t->second;
}

bool ServeWebFile(const fs::path& rootIn, const std::string& relIn, const httplib::Request& req, httplib::Response& res) {
  std::error_code ec;
  fs::path root = fs::canonical(rootIn, ec);
  if (ec || !fs::is_directory(root, ec)) return false;
  std::string rel = relIn.empty() ? "index.html" : relIn;
  if (rel.back() == '/') rel += "index.html";
  // Must come before the joins below: root / rel with an absolute rel would drop the root
  // altogether.
  if (!PlainRelative(rel)) return false;

  // The smallest form the browser takes: brotli, then gzip, then the file itself.
  const std::string accept = req.get_header_value("Accept-Encoding");
  fs::path file;
  std::string encoding;
  // A twin has to pass UnderRoot like the file itself, and file is set only when that succeeds.
  for (const auto& [coding, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
    if (Accepts(accept, coding) && UnderRoot(root, root / (rel + suffix), file)) {
      encoding = coding;
      break;
    }
  }
  if (encoding.empty() && !UnderRoot(root, root / rel, file)) return false;

  // File names carry no content hash, so the browser keeps a copy but asks every time.
  const std::string tag = Etag(file, encoding);
  res.set_header("Cache-Control", "no-cache");
  res.set_header("ETag", tag);
  res.set_header("Vary", "Accept-Encoding");
  res.set_header("X-Content-Type-Options", "nosniff");
  if (req.get_header_value("If-None-Match") == tag) {
    res.status = 304;
    return true;
  }
  if (!encoding.empty()) res.set_header("Content-Encoding", encoding);

  // The provider runs after this function has returned, so it shares ownership of the stream;
  // std::function also needs a copyable capture, which a bare ifstream is not.
  auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
  const auto size = fs::file_size(file, ec);
  if (!*in || ec) return false;
  // The type comes from rel and not from file: app.wasm sent as app.wasm.br must still be
  // application/wasm.
  res.set_content_provider(static_cast<size_t>(size), WebContentType(rel),
                           [in](size_t offset, size_t length, httplib::DataSink& sink) {
                             char buf[64 * 1024];
                             // An earlier call may have left the stream with its fail bit set, and
                             // seekg would then not move it.
                             in->clear();
                             in->seekg(static_cast<std::streamoff>(offset));
                             while (length > 0) {
                               // A length of 150000 goes out as 65536, 65536 and 18928 bytes.
                               auto n = static_cast<std::streamsize>(std::min(length, sizeof buf));
                               // A short read is still sent; a read of nothing, as when the file
                               // shrank after its size was taken, ends the reply as failed.
                               if (!in->read(buf, n) && in->gcount() == 0) return false;
                               if (!sink.write(buf, static_cast<size_t>(in->gcount()))) return false;
                               length -= static_cast<size_t>(in->gcount());
                             }
                             return true;
                           });
  return true;
}

}  // namespace nftservice
