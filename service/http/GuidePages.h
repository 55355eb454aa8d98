#pragma once
// The game's guide: short pages about the NFT layer (service/http/guide/), built into the
// program and answered at /guide/NAME. A name only picks an entry of that table, never a file.
#include <string>
#include <string_view>

#include "service/EmbeddedFiles.h"

namespace httplib {
struct Response;
}  // namespace httplib

namespace nftservice {

const EmbeddedFile* FindGuideFile(std::string_view name);  // null when there is none

// Answers `name`, the path after "/guide/" ("" the list of pages, "wallet" a page, "guide.css");
// false when the guide has no such page (the caller answers 404).
bool ServeGuidePage(const std::string& name, httplib::Response& res);

}  // namespace nftservice
