#pragma once
// Registers every type of the platform layer (engine, UI, media, tweens, device, vendor packages) once
// per process; the game's modules register their own on top.
namespace io { class Registry; }

namespace eng {
void RegisterPlatformTypes(io::Registry& r);
}  // namespace eng
