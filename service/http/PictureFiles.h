#pragma once
// The picture folder: the pictures every player sees, drawn once, and hippo pictures drawn
// from their layer codes when first asked for (kept by code in its folder "hippos").
#include <filesystem>
#include <string>

namespace httplib {
struct Response;
}  // namespace httplib

namespace nftservice {

class Store;

void DrawFixedPictures(const std::filesystem::path& folder);
// Only names the service hands out, only files in the folder; false for anything else (404).
bool ServePicture(const std::filesystem::path& folder, Store& db, const std::string& name, httplib::Response& res);

}  // namespace nftservice
