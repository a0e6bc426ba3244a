/*
 * Turns encoded images into pixel buffers, reads and writes single pixels, cuts sprites from
 * textures and finds assets by name. Decode first asks a process-wide cache for the same encoded
 * bytes and falls back to LoadImage, which uses stb_image. Textures from Decode may share one
 * buffer, so sharedPixels_ marks it and OwnPixels makes a private copy before a write. The .png
 * and .jpg loaders registered at the end go through Decode, and Resources::Load asks an asset
 * database for files under several candidate paths.
 */
#include "platform/media/Texture.h"

#include <stb_image.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/io/Assets.h"
#include "platform/io/Registry.h"

namespace eng {

int BytesPerPixel(TextureFormat format) {
  switch (format) {
    case TextureFormat::Alpha8:
    case TextureFormat::R8: return 1;
    case TextureFormat::RGB24: return 3;
    case TextureFormat::RGBA32: return 4;
  }
  // Reached only for a value outside the enum; four bytes is the largest size in use.
  return 4;
}

namespace {

// Images decoded in this process, keyed by their encoded bytes: every session dresses its characters in the
// same few textures, and a downloaded picture is decoded to check it and again to show it. Bounded by the
// decoded size; the oldest entries go first.
class DecodedImages {
 public:
  struct Image {
    int width = 0, height = 0;
    TextureFormat format = TextureFormat::RGBA32;
    // Shared with the textures made from this entry, so it must not be written in place.
    std::shared_ptr<std::vector<uint8_t>> pixels;
  };

  static DecodedImages& Process() {
    static DecodedImages images;
    return images;
  }

  bool Find(std::string_view bytes, Image& out) {
    // Hashing reads the whole input, so it is done before the lock is taken.
    const size_t hash = std::hash<std::string_view>{}(bytes);
    std::lock_guard<std::mutex> lock(mutex_);
    auto [first, last] = byHash_.equal_range(hash);
    for (auto it = first; it != last; ++it)
      if (it->second->bytes == bytes) {
        // Copies the description and the pointer, not the pixels. A hit does not renew the entry's
        // age: eviction goes by when it was added.
        out = it->second->image;
        return true;
      }
    return false;
  }

  void Add(std::string_view bytes, const Image& image) {
    const size_t cost = bytes.size() + image.pixels->size();
    // A quarter of the budget is 8 MiB, counting encoded and decoded bytes together. A 2048 by
    // 1024 RGBA32 picture has 8 MiB of pixels alone and is therefore not kept. The limit also
    // ensures that the eviction loop below can make enough room.
    if (cost > kBudget / 4) return;  // a picture that large would push out everything else
    const size_t hash = std::hash<std::string_view>{}(bytes);
    std::lock_guard<std::mutex> lock(mutex_);
    auto [first, last] = byHash_.equal_range(hash);
    for (auto it = first; it != last; ++it)
      if (it->second->bytes == bytes) return;  // another thread decoded it meanwhile
    while (!order_.empty() && used_ + cost > kBudget) Evict();
    const Entry& entry = order_.emplace_back(Entry{std::string(bytes), hash, image});
    // The index points into the deque, so an entry may only be removed together with its index
    // record.
    byHash_.emplace(hash, &entry);
    used_ += cost;
  }

 private:
  static constexpr size_t kBudget = size_t{32} << 20;
  struct Entry {
    std::string bytes;
    size_t hash;
    Image image;
  };
  // Call with the mutex held and at least one entry present. The index record is found by address,
  // since others may share the hash, and it goes before the entry it points to is destroyed.
  void Evict() {
    const Entry* oldest = &order_.front();
    auto [first, last] = byHash_.equal_range(oldest->hash);
    for (auto it = first; it != last; ++it)
      if (it->second == oldest) {
        byHash_.erase(it);
        break;
      }
    // Must subtract just what Add counted, which holds because a cached buffer does not change
    // size.
    used_ -= oldest->bytes.size() + oldest->image.pixels->size();
    order_.pop_front();
  }

  std::mutex mutex_;
  std::deque<Entry> order_;  // oldest first; adding and evicting at the ends keeps the others in place
  std::unordered_multimap<size_t, const Entry*> byHash_;
  // Sum of encoded and decoded bytes over all entries in order_.
  size_t used_ = 0;
};

}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1), format_(format), mipChain_(mipChain) {
  // Sized from the corrected width and height, with the product taken in size_t so that it does
  // not overflow int. The pixels start as zero.
  pixels_ = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(width_) * height_ * BytesPerPixel(format_), 0);
}

// Copy on write: code that changes pixels in place has to get them here. The first call on a
// shared buffer duplicates it, and later calls return the same private one.
std::vector<uint8_t>& Texture2D::OwnPixels() {
  if (sharedPixels_) {
    pixels_ = std::make_shared<std::vector<uint8_t>>(*pixels_);
    sharedPixels_ = false;
  }
  return *pixels_;
}

// The texture's fields are assigned only after decoding has succeeded, so a failure leaves the
// previous picture intact.
bool Texture2D::LoadImage(std::string_view bytes, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (bytes.empty()) return fail("no image data");
  // stb takes an int length; anything that large is not a texture we want anyway.
  if (bytes.size() > static_cast<size_t>(1) << 30) return fail("image data too large");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &channels))
    return fail(std::string("not a readable image: ") + stbi_failure_reason());
  // Refuse absurd sizes before allocating for them.
  if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > 8192LL * 8192LL)
    return fail("image size " + std::to_string(w) + "x" + std::to_string(h) + " is out of range");
  // Grey and RGB images are expanded or kept as three channels; grey with alpha and RGBA become
  // four. A one-channel file therefore ends up as RGB24, not R8.
  const int want = (channels == 3 || channels == 1) ? 3 : 4;
  stbi_uc* decoded = stbi_load_from_memory(data, len, &w, &h, &channels, want);
  if (!decoded) return fail(std::string("could not decode image: ") + stbi_failure_reason());
  width_ = w;
  height_ = h;
  format_ = want == 3 ? TextureFormat::RGB24 : TextureFormat::RGBA32;
  // The pixels are copied out because stb's buffer has to be released with stbi_image_free.
  pixels_ = std::make_shared<std::vector<uint8_t>>(decoded, decoded + static_cast<size_t>(w) * h * want);
  sharedPixels_ = false;
  stbi_image_free(decoded);
  return true;
}

// Returns null on failure, with the reason in error if one was passed. The 2 by 2 size is a
// placeholder that both paths below replace.
std::shared_ptr<Texture2D> Texture2D::Decode(std::string_view bytes, std::string* error) {
  auto t = std::make_shared<Texture2D>(2, 2);
  DecodedImages::Image image;
  if (DecodedImages::Process().Find(bytes, image)) {
    t->width_ = image.width;
    t->height_ = image.height;
    t->format_ = image.format;
    t->pixels_ = std::move(image.pixels);
    t->sharedPixels_ = true;
    return t;
  }
  if (!t->LoadImage(bytes, error)) return nullptr;
  // LoadImage has just cleared this flag. It is set again because the cache may hold the same
  // buffer, and a later SetPixel must not alter what other textures will get.
  t->sharedPixels_ = true;
  DecodedImages::Process().Add(bytes, {t->width_, t->height_, t->format_, t->pixels_});
  return t;
}

bool Texture2D::PeekSize(std::string_view bytes, int& width, int& height, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (bytes.empty()) return fail("no image data");
  if (bytes.size() > static_cast<size_t>(1) << 30) return fail("image data too large");
  int channels = 0;
  // Reads the size from the header without decoding the pixels, so success does not prove that the
  // rest of the data is intact.
  if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width,
                             &height, &channels))
    return fail(std::string("not a readable image: ") + stbi_failure_reason());
  return true;
}

bool Texture2D::LoadRawTextureData(std::vector<uint8_t> bytes) {
  // The length must match exactly: a 4 by 4 RGB24 texture takes 48 bytes and nothing else.
  if (bytes.size() != static_cast<size_t>(width_) * height_ * BytesPerPixel(format_)) return false;
  // A new buffer replaces the old one, so textures sharing the old one keep their pixels and no
  // copy is needed first.
  pixels_ = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
  sharedPixels_ = false;
  return true;
}

Color Texture2D::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const int bpp = BytesPerPixel(format_);
  // Rows follow one another without padding. In an RGB24 texture 4 wide, pixel (1, 2) starts at
  // byte (2 * 4 + 1) * 3 = 27.
  const uint8_t* p = &(*pixels_)[(static_cast<size_t>(y) * width_ + x) * bpp];
  auto f = [](uint8_t v) { return v / 255.0f; };
  switch (format_) {
    case TextureFormat::Alpha8: return {1, 1, 1, f(p[0])};
    case TextureFormat::R8: return {f(p[0]), 0, 0, 1};
    case TextureFormat::RGB24: return {f(p[0]), f(p[1]), f(p[2]), 1};
    case TextureFormat::RGBA32: return {f(p[0]), f(p[1]), f(p[2]), f(p[3])};
  }
  return {};
}

void Texture2D::SetPixel(int x, int y, Color c) {
  // Checked before OwnPixels, so a write outside the texture does not cause a copy.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const int bpp = BytesPerPixel(format_);
  uint8_t* p = &OwnPixels()[(static_cast<size_t>(y) * width_ + x) * bpp];
  // Adding 0.5 rounds to the nearest byte instead of down: 0.5 becomes 128. Channels the format
  // lacks are dropped.
  auto b = [](float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
  switch (format_) {
    case TextureFormat::Alpha8: p[0] = b(c.a); break;
    case TextureFormat::R8: p[0] = b(c.r); break;
    case TextureFormat::RGB24: p[0] = b(c.r); p[1] = b(c.g); p[2] = b(c.b); break;
    case TextureFormat::RGBA32: p[0] = b(c.r); p[1] = b(c.g); p[2] = b(c.b); p[3] = b(c.a); break;
  }
}

namespace Graphics {
bool CopyTexture(const Texture2D& src, Texture2D& dst) {
  if (src.width() != dst.width() || src.height() != dst.height() || src.format() != dst.format()) {
    Debug::LogError("CopyTexture: source and destination differ in size or format");
    return false;
  }
  // The equal size and format checked above make the length fit. The bytes are passed by value, so
  // dst ends up with a buffer of its own.
  return dst.LoadRawTextureData(src.GetRawTextureData());
}
}  // namespace Graphics

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vec2 pivot,
                                       float pixelsPerUnit) {
  if (!texture) {
    Debug::LogError("Sprite.Create: no texture");
    return nullptr;
  }
  // The rect may touch the far edges: on a texture 64 wide, x 32 with width 32 passes and width 33
  // does not.
  if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
      rect.x + rect.width > static_cast<float>(texture->width()) ||
      rect.y + rect.height > static_cast<float>(texture->height())) {
    Debug::LogError("Sprite.Create: rect lies outside the texture");
    return nullptr;
  }
  auto s = std::make_shared<Sprite>();
  // Read before the next line moves the pointer away.
  s->name = texture->name;
  s->texture = std::move(texture);
  s->rect = rect;
  s->pivot = pivot;
  s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  return s;
}

void Sprite::OnLoaded(io::LoadContext& ctx) {
  if (!texture) {
    ctx.Error("sprite has no texture");
    return;
  }
  // A rect without a positive width and height means the whole texture, so an asset may leave it
  // out.
  if (rect.width <= 0 || rect.height <= 0) {
    rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  } else if (rect.x < 0 || rect.y < 0 || rect.x + rect.width > static_cast<float>(texture->width()) ||
             rect.y + rect.height > static_cast<float>(texture->height())) {
    ctx.Error("sprite rect lies outside its texture");
  }
  if (pixelsPerUnit <= 0) ctx.Error("pixelsPerUnit must be positive");
}

namespace Resources {
std::shared_ptr<io::Asset> Load(std::string_view name, std::type_index type) {
  if (name.empty()) return nullptr;
  Engine* e = Engine::CurrentOrNull();
  // Without a current engine, a temporary database serves this one call.
  io::AssetDb fallback;
  io::AssetDb& db = e ? e->Service<io::AssetDb>() : fallback;
  const std::string n(name);
  for (const std::string& candidate :
       {"resources/" + n + ".png", "resources/" + n + ".json", n + ".png", n + ".json"}) {
    // Skip absent files quietly; only a file that is there but broken is worth an error.
    io::LoadContext probe;
    probe.assets = &db;
    probe.file = candidate;
    std::error_code ec;
    bool onDisk = std::filesystem::exists(db.FullPath(candidate), ec);
    auto asset = db.Load(candidate, type, probe);
    if (asset) {
      const io::TypeInfo* want = io::Registry::Global().Find(type);
      const io::TypeInfo* got = io::Registry::Global().Find(typeid(*asset));
      // Accepts the exact type or a registered type derived from it. Otherwise the search goes on:
      // if a .png loads as a Texture2D while a Sprite is wanted, the .json of that name still gets
      // its turn.
      if (type == typeid(*asset) || (want && got && got->IsA(want))) return asset;
      continue;
    }
    if (onDisk && !probe.ok()) Debug::LogError("Resources.Load('" + n + "'): " + probe.errors.front());
  }
  return nullptr;
}
}  // namespace Resources

}  // namespace eng

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(eng::TextureFormat) {
  using eng::TextureFormat;
  r.Enum<TextureFormat>("TextureFormat", {IO_ENUM_VALUES(TextureFormat, Alpha8, R8, RGB24, RGBA32)});
}

IO_REGISTER(eng::Rect) { r.Struct<eng::Rect>("Rect") IO_FIELDS(eng::Rect, x, y, width, height); }

IO_REGISTER(eng::Texture2D) {
  r.AssetType<eng::Texture2D>("Texture2D");
  auto decode = [](const std::string& bytes, io::LoadContext& ctx) -> std::shared_ptr<io::Asset> {
    std::string error;
    auto t = eng::Texture2D::Decode(bytes, &error);
    if (!t) ctx.Error("not a valid image: " + error);
    return t;
  };
  r.AssetExtension(".png", decode);
  r.AssetExtension(".jpg", decode);
}

IO_REGISTER(eng::Sprite) {
  r.AssetType<eng::Sprite>("Sprite")
      IO_FIELDS(eng::Sprite, texture, rect, pivot, pixelsPerUnit);
}
