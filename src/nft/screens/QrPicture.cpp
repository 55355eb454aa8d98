/*
 * Paints a text's QR code module by module onto a white texture, and splits an address into short
 * groups for reading.
 */
#include "src/nft/screens/QrPicture.h"

#include <qrencode.h>

#include "engine/render/Texture.h"

namespace NFT::qr {

std::shared_ptr<engine::Texture> Picture(const std::string& text, int scale) {
  if (text.empty() || scale < 1) return nullptr;
  QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!code) return nullptr;
  constexpr int kQuiet = 4;
  // The quiet zone counts on both sides: 21 modules at scale 8 give (21 + 8) * 8 = 232 pixels a
  // side.
  const int modules = code->width, side = (modules + 2 * kQuiet) * scale;
  auto picture = engine::Texture::Solid(side, side, engine::Color::white());
  const engine::Color dark{0.1f, 0.11f, 0.2f, 1};
  for (int my = 0; my < modules; ++my)
    for (int mx = 0; mx < modules; ++mx) {
      // Bit 0 alone tells dark from light; libqrencode keeps other facts about the module in the
      // higher bits.
      if (!(code->data[my * modules + mx] & 1)) continue;
      for (int y = 0; y < scale; ++y)
        for (int x = 0; x < scale; ++x) picture->SetPixel((mx + kQuiet) * scale + x, (my + kQuiet) * scale + y, dark);
    }
  QRcode_free(code);
  picture->MarkChanged();
  return picture;
}

std::string Grouped(const std::string& address) {
  const bool hex = address.starts_with("0x") || address.starts_with("0X");
  const std::string body = hex ? address.substr(2) : address;
  std::string out = hex ? address.substr(0, 2) : "";
  for (size_t i = 0; i < body.size(); i += 4) {
    // The separator goes before a group, so none trails: i = 4 to 16 add spaces, i = 20 starts a
    // new line.
    if (i > 0) out += i % 20 == 0 ? '\n' : ' ';
    out += body.substr(i, 4);
  }
  return out;
}

}  // namespace NFT::qr
