#pragma once
namespace io { class Registry; }

// GoogleAdsManager, MaxAdsManager and LevelPlayAdsManager.
void RegisterNetworkTypes(io::Registry& r);
