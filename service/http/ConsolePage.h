#pragma once
// The console page's files, built into the program from service/http/console/.
#include <string_view>

namespace nftservice::admin {

struct PageFile {
  std::string_view name, type, body;
};
const PageFile* FindPageFile(std::string_view name);  // null when there is none

}  // namespace nftservice::admin
