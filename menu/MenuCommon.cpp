/*
 * Null-tolerant setters for scene references and one shared wording for range warnings, so callers
 * can pass an empty reference without testing it first.
 */
#include "menu/MenuCommon.h"

#include <fmt/format.h>


#include "platform/engine/Log.h"
#include "platform/ui/Ui.h"

namespace menu {

void Show(const eng::Ref<eng::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

// Switches the object that carries the button, whereas SetInteractable leaves it visible.
void ShowButton(const eng::Ref<eng::Button>& button, bool shown) {
  if (button) button->gameObject()->SetActive(shown);
}

void SetInteractable(const eng::Ref<eng::Button>& button, bool interactable) {
  if (button) button->interactable = interactable;
}

void SetText(const eng::Ref<eng::Text>& text, std::string_view value) {
  if (text) text->text = std::string(value);
}

void LogOutOfRange(std::string_view operation, std::string_view what, long long value) {
  eng::Debug::LogWarning(fmt::format("{}: {} {} is out of range", operation, what, value));
}

}  // namespace menu
