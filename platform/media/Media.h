#pragma once
// Every media type, and their registration with the component registry.
#include "platform/media/Animator.h"
#include "platform/media/Audio.h"
#include "platform/media/NavMesh.h"
#include "platform/media/Particles.h"
#include "platform/media/Renderer.h"
#include "platform/media/Texture.h"
#include "platform/media/Timeline.h"

namespace io { class Registry; }

namespace eng {
// Components, assets, structs and enums of the media module, and the ".png" / ".jpg" texture loaders.
void RegisterMediaTypes(io::Registry& r);
}  // namespace eng
