#pragma once
// The receive screen's code: a QR code of a text (libqrencode) as a picture, and the text set
// out in even groups to read beside it.
#include <memory>
#include <string>

namespace engine {
class Texture;
}

namespace NFT::qr {

// Dark modules on white with a quiet zone of four modules, `scale` pixels a module; none when
// the text is empty or too long for a code.
std::shared_ptr<engine::Texture> Picture(const std::string& text, int scale = 8);

// An address in groups of four characters after its "0x" ("0x1a2b 3c4d ..."), five groups a line.
std::string Grouped(const std::string& address);

}  // namespace NFT::qr
