#pragma once
// The console page's files, built into the program from service/http/console/.
#include <string_view>

#include "service/EmbeddedFiles.h"

namespace nftservice::admin {

using PageFile = EmbeddedFile;
const PageFile* FindPageFile(std::string_view name);  // null when there is none

}  // namespace nftservice::admin
