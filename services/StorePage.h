#pragma once
// The address of a game's page on the store: host + "/store/apps/details?id=" + the encoded identifier.
#include <string>
#include <string_view>

inline constexpr const char* kStoreHost = "https://play.google.com";

std::string StorePageAddress(std::string_view host, std::string_view applicationId);
