#pragma once
// Textures decoded from PNG bytes, sprites cut from them, and lookup of packaged resources by name.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/io/Registry.h"

namespace eng {

enum class TextureFormat { Alpha8, R8, RGB24, RGBA32 };
int BytesPerPixel(TextureFormat format);

class Texture2D : public io::Asset {
 public:
  Texture2D() : Texture2D(2, 2) {}
  // Pixels start fully transparent black. Non-positive sizes become 1.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  bool mipChain() const { return mipChain_; }

  // Decodes PNG (or JPEG) bytes and takes their size and pixels: RGB24 for images without alpha,
  // RGBA32 otherwise. On failure returns false with the reason and leaves the texture unchanged.
  bool LoadImage(std::string_view bytes, std::string* error = nullptr);
  // Decoded texture, or null with the reason. The pixels of bytes decoded before in this process (on any
  // thread) are shared instead of decoded again; the texture copies them when it is first written.
  static std::shared_ptr<Texture2D> Decode(std::string_view bytes, std::string* error = nullptr);
  // Reads only the header of PNG (or JPEG) bytes: the picture's size without decoding its pixels.
  static bool PeekSize(std::string_view bytes, int& width, int& height, std::string* error = nullptr);

  // Row-major from the top row, BytesPerPixel(format()) bytes per pixel.
  const std::vector<uint8_t>& GetRawTextureData() const { return *pixels_; }
  // False (texture unchanged) when the size does not match width × height × bytes per pixel.
  bool LoadRawTextureData(std::vector<uint8_t> bytes);
  // Out-of-range coordinates read as transparent black and write nothing.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  // Uploading is a no-op here; kept so code reads as it would on a device.
  void Apply() {}

 private:
  int width_ = 2, height_ = 2;
  TextureFormat format_ = TextureFormat::RGBA32;
  bool mipChain_ = false;
  // Never changed in place while `sharedPixels_`: other textures (of any session) may hold the same.
  std::shared_ptr<std::vector<uint8_t>> pixels_;
  bool sharedPixels_ = false;
  std::vector<uint8_t>& OwnPixels();
};

namespace Graphics {
// Copies the pixels of `src` into `dst`; false (and logs) when their sizes or formats differ.
bool CopyTexture(const Texture2D& src, Texture2D& dst);
}  // namespace Graphics

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(Rect, Rect) = default;
};

class Sprite : public io::Asset {
 public:
  std::shared_ptr<Texture2D> texture;
  Rect rect;                       // in texture pixels; an empty rect means the whole texture
  Vec2 pivot{0.5f, 0.5f};          // normalised within the rect
  float pixelsPerUnit = 100;

  // Null (and logs) without a texture or when `rect` reaches outside it.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vec2 pivot,
                                        float pixelsPerUnit = 100);
  void OnLoaded(io::LoadContext& ctx) override;
};

// Packaged resources by name: "Icon" is looked up as resources/Icon.png, resources/Icon.json, Icon.png,
// Icon.json under the asset root of the current engine (its io::AssetDb service).
namespace Resources {
std::shared_ptr<io::Asset> Load(std::string_view name, std::type_index type);
template <class T> std::shared_ptr<T> Load(std::string_view name) {
  return std::dynamic_pointer_cast<T>(Load(name, typeid(T)));
}
}  // namespace Resources

}  // namespace eng
