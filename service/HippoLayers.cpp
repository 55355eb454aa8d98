/*
 * Translates between layer codes and picture paths, both driven by the layer table that is parsed
 * from the embedded JSON on first use. The table's size sets the length of a code, two hexadecimal
 * digits per layer. Random and id-based codes share CodeOf and differ only in how they pick each
 * layer's value.
 */
#include "service/HippoLayers.h"

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "service/Crypto.h"

namespace nftservice {

const std::vector<HippoLayer>& HippoLayers() {
  // Runs once, even with several threads; if it throws, the next call tries again.
  static const std::vector<HippoLayer> layers = [] {
    const EmbeddedFile* f = FindHippoArt("HIPPO/Layers.json");
    if (!f) throw std::runtime_error("the program was built without HIPPO/Layers.json");
    const nlohmann::json table = nlohmann::json::parse(f->body);
    std::vector<HippoLayer> out;
    for (const auto& l : table.at("layers"))
      out.push_back({l.at("layer").get<int>(), l.at("first").get<int>(), l.at("last").get<int>()});
    // With no layers a code would need no digits, and LayerCode would accept any text.
    if (out.empty()) throw std::runtime_error("HIPPO/Layers.json lists no layers");
    return out;
  }();
  return layers;
}

std::optional<std::string> LayerCode(std::string_view code) {
  const size_t digits = 2 * HippoLayers().size();
  if (code.size() < digits) return std::nullopt;
  std::string out(code.substr(0, digits));
  for (char& c : out) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return out;
}

std::vector<std::string> HippoLayerFiles(std::string_view code) {
  std::vector<std::string> files;
  auto lower = LayerCode(code);
  if (!lower) return files;
  const auto& layers = HippoLayers();
  for (size_t i = 0; i < layers.size(); ++i) {
    // LayerCode has already checked the digits, so stoi cannot throw here: "0a" as the first pair
    // gives HIPPO/1/10.png.
    const int value = std::stoi(lower->substr(2 * i, 2), nullptr, 16);
    std::string path = "HIPPO/" + std::to_string(layers[i].layer) + "/" + std::to_string(value) + ".png";
    if (FindHippoArt(path)) files.push_back(std::move(path));
  }
  return files;
}

namespace {

// One code from one number per layer, each brought into that layer's values.
template <class Pick>
std::string CodeOf(Pick pick) {
  std::string code;
  // Two digits and the terminating zero, so a layer's values have to lie within 0 to 255.
  char pair[3];
  for (const HippoLayer& l : HippoLayers()) {
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned>(pick(l)));
    code += pair;
  }
  return code;
}

}  // namespace

std::string RandomLayerCode() {
  return CodeOf([](const HippoLayer& l) { return RandomBetween(l.first, l.last); });
}

std::string LayerCodeOf(long long id) {
  // splitmix64: neighbouring ids look nothing alike.
  uint64_t x = static_cast<uint64_t>(id);
  // x is captured by reference and moves on with each layer, so the layers get different draws
  // from one id.
  return CodeOf([&x](const HippoLayer& l) {
    x += 0x9e3779b97f4a7c15ULL;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return l.first + static_cast<long long>(z % static_cast<uint64_t>(l.last - l.first + 1));
  });
}

}  // namespace nftservice
