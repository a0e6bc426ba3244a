#pragma once
// Application-wide state of the current engine: focus, pause, quit and background loading priority.
#include "platform/engine/Scene.h"

namespace eng {

namespace Application {
void Quit();
bool isQuitting();
bool isFocused();
// World side: the player sends the app to the background (false) and back (true). Components get
// OnApplicationFocus(focus) and OnApplicationPause(!focus).
void SetFocus(bool focus);
ThreadPriority backgroundLoadingPriority();
void SetBackgroundLoadingPriority(ThreadPriority p);
}  // namespace Application

}  // namespace eng
