/*
 * Names the cached files, finds them in the current engine's data folder and turns picture bytes
 * into sprites. GetPromoSprite runs the whole chain: path, read, size checks, decoding, copy. A
 * failure travels along it as an empty path or a null pointer, which the next step passes on.
 */
#include "crosspromo/Utils.h"

#include "platform/engine/Engine.h"
#include "platform/files/DataFolder.h"
#include "platform/io/File.h"
#include "platform/media/Texture.h"

namespace {
eng::DataFolder& Folder() { return eng::Engine::Current().Service<eng::DataFolder>(); }
}  // namespace

std::string Utils::SettingsFileName(InHouseImageType type) {
  return std::string(InHouseImageTypeName(type)) + "_MoreApps.json";
}

std::string Utils::ImageFileName(InHouseImageType type, std::string_view gameId, int index) {
  // Id "abc" with index 0 and the Icon type gives "IconGameabcImage0.png". The id goes in
  // unchecked here.
  return std::string(InHouseImageTypeName(type)) + "Game" + std::string(gameId) + "Image" + std::to_string(index) +
         ".png";
}

std::string Utils::GetSettingsFilePath(InHouseImageType type) { return Folder().PathOf(SettingsFileName(type)); }

bool Utils::ConfigFileExists(InHouseImageType type) { return Folder().Exists(SettingsFileName(type)); }

std::string Utils::GetImagePath(InHouseImageType type, std::string_view gameId, int index) {
  // The id becomes part of a file name, so it is checked before any path is built; LoadPNG turns
  // the empty path into null.
  if (!crosspromo::IsSafeGameId(gameId) || index < 0) return {};
  return Folder().PathOf(ImageFileName(type, gameId, index));
}

std::shared_ptr<eng::Texture2D> Utils::DecodePicture(std::string_view bytes, std::string* why) {
  const crosspromo::Limits& limits = crosspromo::DefaultLimits();
  // A picture of exactly the cap passes; one byte more is refused.
  if (bytes.size() > limits.maxPictureBytes) {
    if (why) *why = "larger than " + std::to_string(limits.maxPictureBytes) + " bytes";
    return nullptr;
  }
  // The size is read from the header first, so an oversized picture is refused before it is decoded.
  int width = 0, height = 0;
  if (!eng::Texture2D::PeekSize(bytes, width, height, why)) return nullptr;
  if (width <= 0 || height <= 0 || width > limits.maxTextureSize || height > limits.maxTextureSize) {
    if (why)
      *why = std::to_string(width) + "x" + std::to_string(height) + " is beyond the texture limit of " +
             std::to_string(limits.maxTextureSize);
    return nullptr;
  }
  return eng::Texture2D::Decode(bytes, why);
}

// Decodes the picture in full and drops the result, so it costs as much as loading it.
bool Utils::IsUsablePicture(std::string_view bytes, std::string* why) { return DecodePicture(bytes, why) != nullptr; }

std::shared_ptr<eng::Texture2D> Utils::LoadPNG(const std::string& filePath) {
  if (filePath.empty()) return nullptr;
  std::string bytes, why;
  // The cap also bounds the read, so a huge file is not taken into memory first.
  if (!io::ReadFile(filePath, bytes, why, crosspromo::DefaultLimits().maxPictureBytes)) return nullptr;
  return DecodePicture(bytes);
}

std::shared_ptr<eng::Sprite> Utils::SpriteFromTex2d(const std::shared_ptr<eng::Texture2D>& texture) {
  if (!texture) return nullptr;
  // The copy has the source's size and format, so the whole picture carries over unscaled.
  auto copy = std::make_shared<eng::Texture2D>(texture->width(), texture->height(), texture->format(), false);
  eng::Graphics::CopyTexture(*texture, *copy);
  const eng::Rect whole{0, 0, static_cast<float>(copy->width()), static_cast<float>(copy->height())};
  // At 40 pixels per unit, a picture 512 pixels wide makes a sprite 12.8 units wide.
  return eng::Sprite::Create(copy, whole, {0.5f, 0.5f}, 40);
}

std::shared_ptr<eng::Sprite> Utils::GetSprite(const std::string& filePath) { return SpriteFromTex2d(LoadPNG(filePath)); }

std::shared_ptr<eng::Sprite> Utils::GetPromoSprite(InHouseImageType type, std::string_view gameId, int index) {
  return GetSprite(GetImagePath(type, gameId, index));
}
