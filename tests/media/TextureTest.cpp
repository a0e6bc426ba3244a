/*
 * Checks image decoding, pixel sharing, texture copies, sprites and asset lookup against PNG
 * images built in memory. MakePng computes each pixel from its coordinates, so an expected colour
 * can be worked out by hand. The bytes go either straight to the texture decoder or through Write
 * into the test's asset folder, where the loaders pick them up.
 */
#include <stb_image_write.h>

#include "tests/media/Support.h"

using namespace eng;
using media_test::MediaTest;

namespace {
// PNG bytes of a w×h image whose pixel (x, y) is (x*40, y*40, 200, alpha).
std::string MakePng(int w, int h, int channels) {
  std::vector<unsigned char> px(static_cast<size_t>(w) * h * channels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Rows are packed without padding: pixel (2, 1) of a 5 wide image with 4 channels starts at
      // byte (1 * 5 + 2) * 4 = 28.
      unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * channels];
      // Fits a byte up to x = 6 (240); at x = 7 the 280 wraps to 24, so wider images repeat their
      // colours in a shifted pattern.
      p[0] = static_cast<unsigned char>(x * 40);
      if (channels > 1) p[1] = static_cast<unsigned char>(y * 40);
      if (channels > 2) p[2] = 200;
      if (channels > 3) p[3] = 128;
    }
  std::string out;
  // The encoder takes a plain function pointer, so the lambda captures nothing and reaches the
  // string through ctx. It appends because the output may come in more than one piece. The last
  // argument is the length of a row in bytes.
  stbi_write_png_to_func([](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  }, &out, w, h, channels, px.data(), w * channels);
  return out;
}
}  // namespace

TEST_F(MediaTest, PngDecodesToItsSizeFormatAndPixels) {
  Texture2D t(2, 2);
  ASSERT_TRUE(t.LoadImage(MakePng(5, 3, 4)));
  EXPECT_EQ(t.width(), 5);
  EXPECT_EQ(t.height(), 3);
  EXPECT_EQ(t.format(), TextureFormat::RGBA32);
  Color c = t.GetPixel(2, 1);
  // Pixel (2, 1) was written as bytes 80, 40, 200, 128 and is read back as fractions of 255. The
  // tolerance is far below one byte step, which is about 0.004.
  EXPECT_NEAR(c.r, 80 / 255.0f, 1e-4);
  EXPECT_NEAR(c.g, 40 / 255.0f, 1e-4);
  EXPECT_NEAR(c.a, 128 / 255.0f, 1e-4);
  EXPECT_EQ(t.GetPixel(5, 0), (Color{0, 0, 0, 0}));  // outside reads as empty

  auto rgb = Texture2D::Decode(MakePng(4, 4, 3));
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->format(), TextureFormat::RGB24);
  // Exactly 48 bytes: three per pixel, with no alpha, row padding or smaller mipmap levels behind
  // the image.
  EXPECT_EQ(rgb->GetRawTextureData().size(), 4u * 4u * 3u);
}

TEST_F(MediaTest, TexturesDecodedFromTheSameBytesSharePixelsUntilOneIsWritten) {
  const std::string png = MakePng(6, 4, 4);
  auto a = Texture2D::Decode(png), b = Texture2D::Decode(png);
  ASSERT_TRUE(a && b);
  // Equal addresses prove one shared buffer; comparing the contents would also pass for two
  // separate copies.
  EXPECT_EQ(a->GetRawTextureData().data(), b->GetRawTextureData().data());
  EXPECT_EQ(b->width(), 6);
  EXPECT_EQ(b->format(), TextureFormat::RGBA32);
  const Color before = a->GetPixel(1, 1);
  // The write has to give b its own pixels first, or the change would show up in a and in later
  // decodes of the same bytes.
  b->SetPixel(1, 1, {1, 0, 0, 1});
  EXPECT_EQ(a->GetPixel(1, 1), before);  // the other texture and the next decode keep the file's pixels
  EXPECT_EQ(Texture2D::Decode(png)->GetPixel(1, 1), before);
  EXPECT_EQ(b->GetPixel(1, 1), (Color{1, 0, 0, 1}));
  // Other bytes are another image.
  std::string other = MakePng(6, 4, 3);
  EXPECT_EQ(Texture2D::Decode(other)->format(), TextureFormat::RGB24);
}

TEST_F(MediaTest, BadImageBytesFailClearlyAndLeaveTheTextureAsItWas) {
  std::string good = MakePng(8, 8, 4);
  Texture2D t(2, 2);
  // The bad inputs are no bytes, plain text, a real PNG cut in half, and a PNG signature followed
  // by 40 zero bytes. The last two look right at the start, so the size checks below would catch a
  // texture that is changed before decoding has succeeded.
  for (const std::string& bad : {std::string(), std::string("not a png at all"), good.substr(0, good.size() / 2),
                                 std::string("\x89PNG\r\n\x1a\n") + std::string(40, '\0')}) {
    std::string error;
    EXPECT_FALSE(t.LoadImage(bad, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(t.width(), 2);
    EXPECT_EQ(t.height(), 2);
  }
  // Through the asset folder: the ".png" loader reports the file and caches nothing.
  Write("textures/broken.png", "garbage");
  std::string error;
  EXPECT_FALSE(Load<Texture2D>("textures/broken.png", &error));
  EXPECT_NE(error.find("broken.png"), std::string::npos) << error;
  EXPECT_NE(error.find("not a valid image"), std::string::npos) << error;
}

TEST_F(MediaTest, ResourcesFindPackagedTexturesByName) {
  Write("resources/Icon.png", MakePng(16, 16, 4));
  auto icon = Resources::Load<Texture2D>("Icon");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width(), 16);
  // The name is the path inside the resources folder without its extension.
  EXPECT_EQ(icon->name, "Icon");
  EXPECT_EQ(Resources::Load<Texture2D>("Icon"), icon);  // loaded once, shared
  EXPECT_FALSE(Resources::Load<Texture2D>("Missing"));
  EXPECT_FALSE(Resources::Load<Material>("Icon"));  // not of the asked type
}

TEST_F(MediaTest, SpritesCopyAndCheckTheirRect) {
  auto tex = Texture2D::Decode(MakePng(64, 32, 4));
  ASSERT_TRUE(tex);
  // What a picture loader does: a copy without mipmaps, a sprite of the whole texture.
  auto copy = std::make_shared<Texture2D>(tex->width(), tex->height(), tex->format(), false);
  ASSERT_TRUE(Graphics::CopyTexture(*tex, *copy));
  EXPECT_EQ(copy->GetRawTextureData(), tex->GetRawTextureData());
  auto sprite = Sprite::Create(copy, {0, 0, 64, 32}, {0.5f, 0.5f}, 40);
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->texture, copy);
  EXPECT_FLOAT_EQ(sprite->pixelsPerUnit, 40);

  // 10 + 64 = 74 runs past the texture's width of 64.
  EXPECT_FALSE(Sprite::Create(copy, {10, 0, 64, 32}, {0.5f, 0.5f}));  // reaches outside
  EXPECT_FALSE(Sprite::Create(nullptr, {0, 0, 1, 1}, {0.5f, 0.5f}));
  Texture2D other(3, 3);
  // A 3×3 target cannot take a 64×32 source; the copy reports failure instead of scaling.
  EXPECT_FALSE(Graphics::CopyTexture(*tex, other));
}

TEST_F(MediaTest, SpriteAssetFileDefaultsToTheWholeTexture) {
  Write("textures/coin.png", MakePng(10, 20, 4));
  Write("sprites/coin.json", R"({"type": "Sprite", "texture": "textures/coin.png", "pixelsPerUnit": 50})");
  std::string error;
  auto s = Load<Sprite>("sprites/coin.json", &error);
  ASSERT_TRUE(s) << error;
  // The JSON names no rect, so the sprite takes the texture's 10×20 size.
  EXPECT_EQ(s->rect, (Rect{0, 0, 10, 20}));
  // The rect lies within the height, but 5 + 10 = 15 is more than the width of 10.
  Write("sprites/bad.json", R"({"type": "Sprite", "texture": "textures/coin.png", "rect": {"x": 5, "y": 0, "width": 10, "height": 5}})");
  EXPECT_FALSE(Load<Sprite>("sprites/bad.json", &error));
  EXPECT_NE(error.find("outside"), std::string::npos) << error;
}
