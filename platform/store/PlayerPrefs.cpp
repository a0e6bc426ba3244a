/*
 * Passes each settings call to the Store of whichever engine is current at that moment, keeping no
 * state of its own. CurrentStore finds or makes that store.
 */
#include "platform/store/PlayerPrefs.h"

#include "platform/engine/Engine.h"
#include "platform/store/Store.h"

namespace eng::PlayerPrefs {

Store& CurrentStore() {
  Engine& engine = Engine::Current();
  if (Store* store = engine.TryService<Store>()) return *store;
  // Installed as the engine's service, so later calls find the same store and its values. A
  // file-backed store has to be installed before the first settings call to receive that call's
  // data.
  return engine.InstallService<Store>(std::shared_ptr<Store>(Store::InMemory()));
}

bool HasKey(const std::string& key) { return CurrentStore().HasKey(key); }
int GetInt(const std::string& key, int def) { return CurrentStore().GetInt(key, def); }
float GetFloat(const std::string& key, float def) { return CurrentStore().GetFloat(key, def); }
std::string GetString(const std::string& key, std::string def) { return CurrentStore().GetString(key, def); }
void SetInt(const std::string& key, int value) { CurrentStore().SetInt(key, value); }
void SetFloat(const std::string& key, float value) { CurrentStore().SetFloat(key, value); }
void SetString(const std::string& key, const std::string& value) { CurrentStore().SetString(key, value); }
void DeleteKey(const std::string& key) { CurrentStore().DeleteKey(key); }
void DeleteAll() { CurrentStore().DeleteAll(); }
void Save() { CurrentStore().Save(); }

}  // namespace eng::PlayerPrefs
