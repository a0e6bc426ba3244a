#pragma once
// Small helpers shared by the menu's components. References set in a scene may be empty; these treat an
// empty one as nothing to do.
#include <string_view>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace eng {
class Button;
class Text;
}  // namespace eng

namespace menu {

void Show(const eng::Ref<eng::GameObject>& object, bool shown);
// Shows or hides the button's object.
void ShowButton(const eng::Ref<eng::Button>& button, bool shown);
void SetInteractable(const eng::Ref<eng::Button>& button, bool interactable);
void SetText(const eng::Ref<eng::Text>& text, std::string_view value);

// Logs "<operation>: <what> <value> is out of range" as a warning.
void LogOutOfRange(std::string_view operation, std::string_view what, long long value);

}  // namespace menu
