/*
 * Turns the key objects into calls on the PlayerPrefs store, passing the name and, on a read, the
 * default. No value is cached here, so each Get asks the store again. The functions at the end
 * build the names of numbered entries; changing a format would lose touch with data already saved.
 */
#include "state/Keys.h"

#include <climits>
#include <ostream>

#include <fmt/format.h>

#include "platform/store/PlayerPrefs.h"

namespace Keys {

namespace PP = eng::PlayerPrefs;

bool IntKey::Has() const { return PP::HasKey(name); }
int IntKey::Get() const { return PP::GetInt(name, def); }
void IntKey::Set(int value) const { PP::SetInt(name, value); }
// With 2147483600 stored, Add(100) stores and returns 2147483647.
int IntKey::Add(int amount) const {
  int value = SaturatingAdd(Get(), amount);
  Set(value);
  return value;
}

int SaturatingAdd(int a, int b) {
  // Widened before adding, since overflow in int would be undefined behaviour and could not be
  // tested for afterwards.
  long long sum = static_cast<long long>(a) + b;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}
void IntKey::Delete() const { PP::DeleteKey(name); }

bool FloatKey::Has() const { return PP::HasKey(name); }
float FloatKey::Get() const { return PP::GetFloat(name, def); }
void FloatKey::Set(float value) const { PP::SetFloat(name, value); }

bool TextKey::Has() const { return PP::HasKey(name); }
std::string TextKey::Get() const { return PP::GetString(name, def); }
void TextKey::Set(const std::string& value) const { PP::SetString(name, value); }

// Keys compare by name alone; the default plays no part.
bool operator==(const IntKey& k, std::string_view name) { return k.name == name; }
bool operator==(const FloatKey& k, std::string_view name) { return k.name == name; }
bool operator==(const TextKey& k, std::string_view name) { return k.name == name; }
std::ostream& operator<<(std::ostream& os, const IntKey& k) { return os << k.name; }
std::ostream& operator<<(std::ostream& os, const FloatKey& k) { return os << k.name; }
std::ostream& operator<<(std::ostream& os, const TextKey& k) { return os << k.name; }

// The kind separates the two numbers, so "p1hair12" can only mean character 1, item 12.
IntKey MenuItem(int character, std::string_view kind, int item) {
  return IntKey{fmt::format("p{}{}{}", character, kind, item), 0};
}
IntKey MenuHair(int character, int item) { return MenuItem(character, "hair", item); }
IntKey MenuEye(int character, int item) { return MenuItem(character, "eye", item); }
IntKey MenuCloth(int character, int item) { return MenuItem(character, "cloth", item); }

// No character prefix, which keeps "hair1" apart from the menu's "p0hair1".
IntKey WardrobeItem(std::string_view kind, int item) { return IntKey{fmt::format("{}{}", kind, item), 0}; }
IntKey WardrobeHair(int item) { return WardrobeItem("hair", item); }
IntKey WardrobeEye(int item) { return WardrobeItem("eye", item); }
IntKey WardrobeCloth(int item) { return WardrobeItem("cloth", item); }

IntKey PetBuy(int pet) { return IntKey{fmt::format("Pet{}buy", pet), 0}; }


}  // namespace Keys
