#pragma once
// Values shared by the advertising manager, the network adapters and the cross-promotion views: the
// layout enumerations set on the advertising object, and the reader of the remote priority strings.
// Every enumeration is registered (AdsCore.cpp), so a scene value outside its members is a load
// error, never a value that no switch handles.
#include <cstdint>
#include <string_view>

enum class BannerType : int32_t { SmallBanner = 0, LargeBanner = 1, None = 2 };
enum class BannerPosition : int32_t { Top = 0, Bottom = 1 };
enum class NativeBannerPosition : int32_t {
  Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Centered = 6
};
enum class BannerBehavior : int32_t { HideBanner = 0, DestroyBanner = 1 };
enum class NativeBehavior : int32_t { HideNative = 0, DestroyNative = 1 };
enum class Ram : int32_t { None = 0, RAM_1024 = 1, RAM_2048 = 2, RAM_3072 = 3 };
// The AdMob plugin's placement of a banner, used as it stands by the AdMob adapter.
enum class AdPosition : int32_t { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

namespace ads {

// One position of a priority string: 'A' AdMob, 'I' ironSource LevelPlay, 'M' AppLovin MAX. Anything
// else (lower-case letters included) names no network and runs the walk's fall-back.
enum class AdNetwork : uint8_t { AdMob, LevelPlay, Max, None };

constexpr AdNetwork NetworkOf(char c) {
  switch (c) {
    case 'A': return AdNetwork::AdMob;
    case 'I': return AdNetwork::LevelPlay;
    case 'M': return AdNetwork::Max;
    default: return AdNetwork::None;
  }
}
// App-open adverts exist only on AdMob and MAX: 'I' names no network there.
constexpr AdNetwork AppOpenNetworkOf(char c) {
  AdNetwork n = NetworkOf(c);
  return n == AdNetwork::LevelPlay ? AdNetwork::None : n;
}

}  // namespace ads
