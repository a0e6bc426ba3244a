#pragma once
// Registers every scene component, struct, asset and enum type of the simulated vendor packages
// (purchases, rewards, controllers).
namespace io { class Registry; }

namespace sdk {
void RegisterSdkTypes(io::Registry& r);
}  // namespace sdk
