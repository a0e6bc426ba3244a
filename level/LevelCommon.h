#pragma once
// Small steps that many level components share: switching referenced objects on and off, hiding UI roots
// by scale, vibration, the click sound, checked array access and the level's random numbers.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

namespace eng {
class AudioSource;
class Collider;
}  // namespace eng

namespace level {

// Waits of the completion and task-done sequences, in seconds of scaled game time (they stand still while
// the game is paused): the confetti plays this long before its panel shows, and a panel is on screen this
// long before the interstitial is asked for.
inline constexpr double kConfettiSeconds = 2.0;
inline constexpr double kPanelToAdvertSeconds = 1.0;

// Activates or deactivates a referenced object; an unset reference is left alone.
void SetActive(const eng::Ref<eng::GameObject>& object, bool active);
bool IsActiveInHierarchy(const eng::Ref<eng::GameObject>& object);
// A zero-duration scale tween to (s, s, s): applied on the call.
void ScaleNow(const eng::Ref<eng::GameObject>& object, float s);
// A scale tween to (s, s, s) over `seconds`.
void ScaleOver(const eng::Ref<eng::GameObject>& object, float s, float seconds);
// Gives `object` the world position and rotation of `target`.
void PlaceAt(eng::GameObject* object, const eng::GameObject* target);
// Whether the collider belongs to an object tagged "Player".
bool IsPlayer(const eng::Collider& other);
// Switches off the object's own (first) collider / box collider so its trigger fires no more.
void DisableOwnCollider(eng::GameObject& object);
void DisableOwnBoxCollider(eng::GameObject& object);
void Vibrate();
void PlayClick(const eng::Ref<eng::AudioSource>& source);
// Interstitial request through the advert boundary; nothing happens when no manager is loaded.
void ShowInterstitial();
void LogAnalyticsEvent(const std::string& name);
// Uniform integer in [minInclusive, maxInclusive] from the session's seeded random source.
int RandomInt(int minInclusive, int maxInclusive);

// Entry `index` of a scene array, or null with a logged error naming `what` when it has none.
template <class T>
T* Entry(std::vector<T>& items, int index, const char* what) {
  if (index >= 0 && static_cast<size_t>(index) < items.size()) return &items[static_cast<size_t>(index)];
  eng::Debug::LogError(std::string(what) + ": no entry " + std::to_string(index) + " (" +
                       std::to_string(items.size()) + " entries)");
  return nullptr;
}

// The object of entry `index` of an array of object references, or null (logged when out of range).
eng::GameObject* ObjectAt(std::vector<eng::Ref<eng::GameObject>>& items, int index, const char* what);

}  // namespace level
