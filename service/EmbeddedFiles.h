#pragma once
// Files built into the program: each table is written from its folder by EmbedFiles.cmake
// (service/CMakeLists.txt names them), and looked up by the file's path in that folder.
#include <string_view>

namespace nftservice {

struct EmbeddedFile {
  std::string_view name, type, body;
};

}  // namespace nftservice
