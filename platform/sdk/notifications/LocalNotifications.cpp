/*
 * Keeps scheduled notifications in a queue ordered by time and moves each one to a delivered
 * history once the engine's unscaled clock reaches its fire time. Scheduling and cancelling only
 * edit the queue in State; delivery happens in State::FireDue, which two frame hooks call, one for
 * running frames and one for suspended ones.
 */
#include "platform/sdk/notifications/LocalNotifications.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/sdk/Listeners.h"

namespace sdk::notifications {

struct LocalNotifications::State {
  std::vector<Notification> pending;  // sorted by fire time, then by id
  std::vector<Notification> delivered;
  Listeners<const Notification&> onDelivered;
  bool initialized = false;
  int nextId = 1;

  // Looks only at the front, which is enough because the queue is sorted. With now at 10 and fire
  // times 4, 10 and 12, the first two fire and the third waits. The queue is read afresh on each
  // pass, so one that a listener schedules already due fires in the same call.
  void FireDue(double now) {
    while (!pending.empty() && pending.front().fireTime <= now) {
      // Moved to the history before listeners run, so a listener that cancels everything does not
      // take back the one being delivered.
      delivered.push_back(std::move(pending.front()));
      pending.erase(pending.begin());
      Notification n = delivered.back();  // a listener may schedule or cancel
      onDelivered.Invoke(n);
    }
  }
};

LocalNotifications::LocalNotifications() : state_(std::make_shared<State>()), engine_(&eng::Engine::Current()) {
  State* s = state_.get();
  eng::Engine* e = engine_;
  hook_ = engine_->AddFrameHook(eng::FramePhase::BeforeUpdate, [s, e] { s->FireDue(e->time().unscaledTime); });
  // The system delivers them while the game is suspended in the background as well.
  suspendedHook_ = engine_->AddFrameHook(eng::FramePhase::Suspended, [s, e] { s->FireDue(e->time().unscaledTime); });
}

LocalNotifications::~LocalNotifications() {
  // The hooks hold a raw pointer to the state, so they must go before state_ is released, which
  // happens after this body.
  engine_->RemoveFrameHook(hook_);
  engine_->RemoveFrameHook(suspendedHook_);
}

LocalNotifications& LocalNotifications::Get() { return eng::Engine::Current().EnsureService<LocalNotifications>(); }

void LocalNotifications::Initialize(bool cancelPendingNotifications) {
  state_->initialized = true;
  // Clears only the queue; the history and the id counter carry on.
  if (cancelPendingNotifications) CancelAllNotifications();
}

bool LocalNotifications::initialized() const { return state_->initialized; }

int LocalNotifications::SendNotification(const std::string& title, const std::string& text, double delaySeconds,
                                         const std::string& smallIcon, const std::string& largeIcon,
                                         const std::string& customData) {
  // At clock time 100 a delay of 60 gives a fire time of 160. A negative delay gives a time
  // already past, which is delivered when a hook next runs, not inside this call.
  return SendNotificationAt(title, text, engine_->time().unscaledTime + delaySeconds, smallIcon, largeIcon,
                            customData);
}

int LocalNotifications::SendNotificationAt(const std::string& title, const std::string& text, double fireTime,
                                           const std::string& smallIcon, const std::string& largeIcon,
                                           const std::string& customData) {
  Notification n;
  n.id = state_->nextId++;
  n.title = title;
  n.text = text;
  n.smallIcon = smallIcon;
  n.largeIcon = largeIcon;
  n.customData = customData;
  n.scheduledAt = engine_->time().unscaledTime;
  n.fireTime = fireTime;
  auto& p = state_->pending;
  // Later ids go after earlier ones with the same fire time.
  auto at = std::upper_bound(p.begin(), p.end(), n.fireTime,
                             [](double t, const Notification& other) { return t < other.fireTime; });
  // With fire times 5, 8 and 8 queued, a new 8 goes last. Ids only grow, so this keeps equal times
  // in id order.
  p.insert(at, std::move(n));
  // The notification has been moved from, so its id is worked out from the counter, which was
  // advanced once above.
  return state_->nextId - 1;
}

void LocalNotifications::CancelAllNotifications() { state_->pending.clear(); }

std::vector<Notification> LocalNotifications::pending() const { return state_->pending; }
std::vector<Notification> LocalNotifications::delivered() const { return state_->delivered; }

int LocalNotifications::SubscribeDelivered(std::function<void(const Notification&)> fn) {
  return state_->onDelivered.Add(std::move(fn));
}
void LocalNotifications::UnsubscribeDelivered(int id) { state_->onDelivered.Remove(id); }

}  // namespace sdk::notifications
