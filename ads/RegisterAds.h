#pragma once
namespace io { class Registry; }

// AdsManager and the StoreConfig asset.
void RegisterAdsTypes(io::Registry& r);
