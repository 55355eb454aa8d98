#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

namespace engine {

// The data folder holds the player's progress and what the game reports about them: the
// folder is the owner's alone (0700) and so is each file in it (0600), whatever the umask.

// Creates `dir` and any missing parents with mode 0700; true when `dir` is a folder afterwards.
bool MakePrivateFolder(const std::filesystem::path& dir, std::string* error = nullptr);
// fopen with a mode of "w" or "a"; a file it creates has mode 0600.
FILE* OpenPrivateFile(const std::filesystem::path& file, const char* mode);

}  // namespace engine
