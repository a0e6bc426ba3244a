/*
 * Binds the long-lived advertising components to their per-engine instance cells and describes the
 * module's types to the registry. A constructor puts its object into the cell and the matching
 * Instance reads it back, so ShowSlot and HideSlot can reach a cross-promotion slot without a
 * reference of their own. The field lists of AdsConfig.h are expanded twice, once into the lookup
 * by name and once into the registration, which keeps both working from one set of names.
 */
#include "ads/core/AdNetworks.h"
#include "ads/core/AdsConfig.h"
#include "ads/core/AdsHost.h"
#include "ads/core/InHouseSlot.h"
#include "ads/core/Instances.h"
#include "ads/core/NativeAdsManager.h"

#include "platform/io/Registry.h"

namespace ads {

AdsHost::AdsHost() { RegisterInstance<AdsHost>(this); }
AdsHost* AdsHost::Instance() { return LazyInstance<AdsHost>(); }

GoogleAdsContract::GoogleAdsContract() { RegisterInstance<GoogleAdsContract>(this); }
GoogleAdsContract* GoogleAdsContract::Instance() { return LazyInstance<GoogleAdsContract>(); }

MaxAdsContract::MaxAdsContract() { RegisterInstance<MaxAdsContract>(this); }
MaxAdsContract* MaxAdsContract::Instance() { return LazyInstance<MaxAdsContract>(); }

LevelPlayAdsContract::LevelPlayAdsContract() { RegisterInstance<LevelPlayAdsContract>(this); }
LevelPlayAdsContract* LevelPlayAdsContract::Instance() { return PlainInstance<LevelPlayAdsContract>(); }

AppTrackingContract::AppTrackingContract() { RegisterInstance<AppTrackingContract>(this); }
AppTrackingContract* AppTrackingContract::Instance() { return PlainInstance<AppTrackingContract>(); }

InHouseAdsContract::InHouseAdsContract() { RegisterInstance<InHouseAdsContract>(this); }
InHouseAdsContract* InHouseAdsContract::Instance() { return LazyInstance<InHouseAdsContract>(); }

AdsConfigSource::AdsConfigSource() { RegisterInstance<AdsConfigSource>(this); }
AdsConfigSource* AdsConfigSource::Instance() { return LazyInstance<AdsConfigSource>(); }

// The slot is chosen by a pointer to member and the holder is looked up anew on each call:
// ShowSlot(&InHouseAdsContract::NativeInHouse) finds the current holder, then reads its
// NativeInHouse reference.
void ShowSlot(eng::Ref<InHouseSlot> InHouseAdsContract::*slot) {
  if (InHouseAdsContract* holder = InHouseAdsContract::Instance())
    if (InHouseSlot* s = (holder->*slot).get()) s->ShowAd();
}

void HideSlot(eng::Ref<InHouseSlot> InHouseAdsContract::*slot) {
  if (InHouseAdsContract* holder = InHouseAdsContract::Instance())
    if (InHouseSlot* s = (holder->*slot).get()) s->HideInhouseAd();
}

}  // namespace ads

NativeAdsManager::NativeAdsManager() { ads::RegisterInstance<NativeAdsManager>(this); }
NativeAdsManager* NativeAdsManager::Instance() { return ads::PlainInstance<NativeAdsManager>(); }

// ---- configuration fields by name ---------------------------------------------------------------------

#define ADS_TEXT_FIELD(f) if (name == #f) return {true, &f, nullptr};

// Compares the exact, case-sensitive name with one member after another: "BannerID" gives {true,
// &BannerID, nullptr}, while "bannerid" falls through to an empty result with found false. The
// pointers lead into this asset, so writing through them changes what its readers see, and they
// must not outlive it.
AdsConfigField AdsConfigAndroid::FindField(std::string_view name) {
  ADS_IDENTIFIER_FIELDS(ADS_TEXT_FIELD)
  ADS_TEXT_FIELD(AppName) ADS_TEXT_FIELD(PackageName) ADS_TEXT_FIELD(Version)
  if (name == "BundleCode") return {true, nullptr, &BundleCode};
  ADS_TEXT_FIELD(KeystoreName) ADS_TEXT_FIELD(KeystorePassword) ADS_TEXT_FIELD(JsonLink)
  return {};
}

// BundleCode is in the list as a text here, so number stays null whatever name is given.
// Android-only names such as LowInterstitialID or KeystoreName come back with found false.
AdsConfigField AdsConfigIOS::FindField(std::string_view name) {
  ADS_IOS_FIELDS(ADS_TEXT_FIELD)
  return {};
}

#undef ADS_TEXT_FIELD

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(BannerType) {
  r.Enum<BannerType>("BannerType", {IO_ENUM_VALUES(BannerType, SmallBanner, LargeBanner, None)});
}

IO_REGISTER(BannerPosition) {
  r.Enum<BannerPosition>("BannerPosition", {IO_ENUM_VALUES(BannerPosition, Top, Bottom)});
}

IO_REGISTER(NativeBannerPosition) {
  r.Enum<NativeBannerPosition>("NativeBannerPosition", {
      IO_ENUM_VALUES(NativeBannerPosition, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Centered)});
}

IO_REGISTER(BannerBehavior) {
  r.Enum<BannerBehavior>("BannerBehavior", {IO_ENUM_VALUES(BannerBehavior, HideBanner, DestroyBanner)});
}

IO_REGISTER(NativeBehavior) {
  r.Enum<NativeBehavior>("NativeBehavior", {IO_ENUM_VALUES(NativeBehavior, HideNative, DestroyNative)});
}

IO_REGISTER(Ram) { r.Enum<Ram>("Ram", {IO_ENUM_VALUES(Ram, None, RAM_1024, RAM_2048, RAM_3072)}); }

IO_REGISTER(AdPosition) {
  r.Enum<AdPosition>("AdPosition", {IO_ENUM_VALUES(AdPosition, Top, Bottom, TopLeft, TopRight, BottomLeft,
                                                               BottomRight, Center)});
}

// The member's own name becomes its registry name, so renaming a member also renames its key. C
// must be an alias of the asset type wherever this is expanded.
#define ADS_REGISTER_FIELD(f) b.Field(#f, &C::f);
IO_REGISTER(AdsConfigAndroid) {
  using C = AdsConfigAndroid;
  auto b = r.AssetType<C>("AdsConfigAndroid");
  ADS_IDENTIFIER_FIELDS(ADS_REGISTER_FIELD)
  ADS_REGISTER_FIELD(AppName) ADS_REGISTER_FIELD(PackageName) ADS_REGISTER_FIELD(Version)
  ADS_REGISTER_FIELD(BundleCode) ADS_REGISTER_FIELD(KeystoreName) ADS_REGISTER_FIELD(KeystorePassword)
  ADS_REGISTER_FIELD(JsonLink)
}

IO_REGISTER(AdsConfigIOS) {
  using C = AdsConfigIOS;
  auto b = r.AssetType<C>("AdsConfigIOS");
  ADS_IOS_FIELDS(ADS_REGISTER_FIELD)
}
#undef ADS_REGISTER_FIELD

IO_REGISTER(TextAsset) {
  r.AssetType<TextAsset>("TextAsset") IO_FIELDS(TextAsset, text);
  // The bytes become the text unchanged, and an empty file gives an empty text rather than a
  // failed load.
  r.AssetExtension(".txt", [](const std::string& bytes, io::LoadContext&) {
    auto t = std::make_shared<TextAsset>();
    t->text = bytes;
    return std::shared_ptr<io::Asset>(t);
  });
}

IO_REGISTER(NativeAdsManager) {
  r.Component<NativeAdsManager>("NativeAdsManager")
      IO_FIELDS(NativeAdsManager, CanShowBanner, CanShowNative);
}
