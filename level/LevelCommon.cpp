/*
 * Shared helpers that level components call so that they need not test scene references or look up
 * services themselves. Most forward one step to the engine after a null test, which lets a scene
 * leave optional references unset. The advert, analytics and random helpers fetch their service on
 * each call and keep no state here.
 */
#include "level/LevelCommon.h"

#include "ads/AdsManager.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Random.h"
#include "platform/media/Audio.h"
#include "platform/tween/Tween.h"
#include "services/LabAnalytics.h"

namespace level {

void SetActive(const eng::Ref<eng::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

bool IsActiveInHierarchy(const eng::Ref<eng::GameObject>& object) {
  return object && object->activeInHierarchy();
}

// A scale of 0 hides the object while leaving it active, unlike SetActive; a scale of 1 shows it
// again.
void ScaleNow(const eng::Ref<eng::GameObject>& object, float s) {
  if (object) eng::DOScale(object->transform(), s, 0.0f);
}

void ScaleOver(const eng::Ref<eng::GameObject>& object, float s, float seconds) {
  if (object) eng::DOScale(object->transform(), s, seconds);
}

void PlaceAt(eng::GameObject* object, const eng::GameObject* target) {
  if (!object || !target) return;
  object->transform().SetPosition(target->transform().position());
  object->transform().SetRotation(target->transform().rotation());
}

// Tests the object that carries the collider, so a tag set only on its parent does not count.
bool IsPlayer(const eng::Collider& other) { return other.gameObject()->CompareTag("Player"); }

void DisableOwnCollider(eng::GameObject& object) {
  if (auto* c = object.GetComponent<eng::Collider>()) c->SetEnabled(false);
}

void DisableOwnBoxCollider(eng::GameObject& object) {
  if (auto* c = object.GetComponent<eng::BoxCollider>()) c->SetEnabled(false);
}

void Vibrate() { eng::Handheld::Vibrate(); }

void PlayClick(const eng::Ref<eng::AudioSource>& source) {
  if (source) source->Play();
}

void ShowInterstitial() {
  if (AdsManager* ads = AdsManager::Instance()) ads->ShowAds();
}

void LogAnalyticsEvent(const std::string& name) {
  if (LabAnalytics* analytics = LabAnalytics::Instance()) analytics->LogEvent(name);
  else eng::Debug::LogWarning("no analytics component for the event " + name);
}

int RandomInt(int minInclusive, int maxInclusive) {
  return eng::Engine::Current().Service<eng::RandomSource>().Range(minInclusive, maxInclusive);
}

// Null has two causes: an index out of range, which Entry logs, and an unset reference at a valid
// index, which is silent.
eng::GameObject* ObjectAt(std::vector<eng::Ref<eng::GameObject>>& items, int index, const char* what) {
  eng::Ref<eng::GameObject>* entry = Entry(items, index, what);
  return entry ? entry->get() : nullptr;
}

}  // namespace level
