#pragma once
// The browser build's files at /play/: regular files under one root and nothing else, the types
// browsers insist on (application/wasm for streaming compilation), a pre-compressed twin when
// the browser takes it, and revalidation so that a rebuilt game is never served stale.
#include <filesystem>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace nftservice {

// The folder of the project's own browser page (its files only, not the build's), served when
// no other root is named: found beside the running program (WebRootBeside).
std::filesystem::path DefaultWebRoot();
// The page folder for a program at `program`: build-web/page beside the build folder it sits in.
std::filesystem::path WebRootBeside(const std::filesystem::path& program);

// The content type for a file name's ending ("application/octet-stream" when unknown).
std::string WebContentType(const std::filesystem::path& file);

// Answers `rel` (the decoded path after "/play/") from `root`; false when there is no such file
// under the root (the caller answers 404).
bool ServeWebFile(const std::filesystem::path& root, const std::string& rel, const httplib::Request& req,
                  httplib::Response& res);

}  // namespace nftservice
