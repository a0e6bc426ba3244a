#pragma once
// File names and pictures of the cross-promotion cache in the application's data folder. Paths are full
// paths under the current engine's eng::DataFolder; the *Name forms are the names relative to it.
#include <memory>
#include <string>
#include <string_view>

#include "crosspromo/CrossPromo.h"

namespace eng { class Texture2D; class Sprite; }

class Utils {
 public:
  // "Icon_MoreApps.json" / "Render_MoreApps.json".
  static std::string SettingsFileName(InHouseImageType type);
  // "IconGame<id>Image<index>.png"; the id must have passed crosspromo::IsSafeGameId.
  static std::string ImageFileName(InHouseImageType type, std::string_view gameId, int index);

  static std::string GetSettingsFilePath(InHouseImageType type);
  static bool ConfigFileExists(InHouseImageType type);
  // Empty when the id could not name a file.
  static std::string GetImagePath(InHouseImageType type, std::string_view gameId, int index);

  // The decoded picture at `filePath`; null when the file is missing, larger than the picture cap, not an
  // image, or larger than the texture limit on either side.
  static std::shared_ptr<eng::Texture2D> LoadPNG(const std::string& filePath);
  // The picture that `bytes` decode to, within the picture cap and the texture limit; null with `why`.
  static std::shared_ptr<eng::Texture2D> DecodePicture(std::string_view bytes, std::string* why = nullptr);
  static bool IsUsablePicture(std::string_view bytes, std::string* why = nullptr);
  // A copy of the texture without mipmaps, as a whole-texture sprite pivoted at its centre, 40 pixels per unit.
  static std::shared_ptr<eng::Sprite> SpriteFromTex2d(const std::shared_ptr<eng::Texture2D>& texture);
  static std::shared_ptr<eng::Sprite> GetSprite(const std::string& filePath);
  static std::shared_ptr<eng::Sprite> GetPromoSprite(InHouseImageType type, std::string_view gameId, int index);
};
