#pragma once
namespace io { class Registry; }

// The advertising components and assets (with the ads/core types).
void RegisterAdsTypes(io::Registry& r);
