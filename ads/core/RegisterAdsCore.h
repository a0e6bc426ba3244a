#pragma once
namespace io { class Registry; }

// The advertising enumerations, the configuration assets, the ".txt" text asset and NativeAdsManager.
// Called by RegisterAdsTypes; adapters and slots register their own concrete types after it.
void RegisterAdsCoreTypes(io::Registry& r);
