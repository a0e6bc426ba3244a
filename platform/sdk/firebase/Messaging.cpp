/*
 * Keeps the subscribers, the latest token and the undelivered messages in one shared state.
 * Deliveries and replays run as callbacks posted for the next frame; they hold the state weakly,
 * so one that outlives the service does nothing. A token stays and is replayed to later
 * subscribers, while a message is handed out once and then gone.
 */
#include "platform/sdk/firebase/Messaging.h"

#include <algorithm>
#include <optional>

#include "platform/engine/Engine.h"
#include "platform/sdk/firebase/Task.h"

namespace sdk::firebase {

struct Messaging::State {
  std::vector<std::pair<int, TokenHandler>> tokenHandlers;
  std::vector<std::pair<int, MessageHandler>> messageHandlers;
  std::optional<std::string> token;
  std::vector<FirebaseMessage> heldMessages;
  // One counter serves both lists, so a token id never matches a message handler: subscribing to
  // tokens and then to messages yields 1 and 2.
  int nextId = 1;

  bool HasToken(int id) const {
    return std::any_of(tokenHandlers.begin(), tokenHandlers.end(), [&](const auto& h) { return h.first == id; });
  }

  // Handlers may subscribe or unsubscribe while being called, so each call works on a copy.
  void CallTokenHandlers(const TokenReceivedEventArgs& args) {
    // HasToken is asked again before each call, so a handler that an earlier one has just
    // unsubscribed is skipped.
    auto handlers = tokenHandlers;
    for (auto& [id, fn] : handlers)
      if (HasToken(id)) fn(args);
  }

  void FlushMessages() {
    // The handler list is tested again for each message. If the sole handler unsubscribes itself
    // on the first of two held messages, the second stays held for the next subscriber.
    while (!heldMessages.empty() && !messageHandlers.empty()) {
      MessageReceivedEventArgs args{std::move(heldMessages.front())};
      heldMessages.erase(heldMessages.begin());
      auto handlers = messageHandlers;
      for (auto& [id, fn] : handlers) {
        bool live = std::any_of(messageHandlers.begin(), messageHandlers.end(),
                                [id = id](const auto& h) { return h.first == id; });
        if (live) fn(args);
      }
    }
  }
};

namespace {
// Runs `fn` on the state at the start of the next frame, if the service still exists.
template <class Fn>
void Later(const std::shared_ptr<Messaging::State>& state, Fn fn) {
  detail::PostWhenDue(detail::Now(), [weak = std::weak_ptr(state), fn = std::move(fn)]() mutable {
    if (auto s = weak.lock()) fn(*s);
  });
}
}  // namespace

Messaging::Messaging() : state_(std::make_shared<State>()) {}

Messaging& Messaging::Get() { return eng::Engine::Current().EnsureService<Messaging>(); }

int Messaging::SubscribeTokenReceived(TokenHandler handler) {
  int id = state_->nextId++;
  state_->tokenHandlers.emplace_back(id, std::move(handler));
  if (state_->token) {
    Later(state_, [id](State& s) {
      if (!s.HasToken(id) || !s.token) return;
      TokenReceivedEventArgs args{*s.token};
      for (auto& [hid, fn] : std::vector(s.tokenHandlers))
        if (hid == id) fn(args);
    });
  }
  return id;
}

int Messaging::SubscribeMessageReceived(MessageHandler handler) {
  int id = state_->nextId++;
  state_->messageHandlers.emplace_back(id, std::move(handler));
  if (!state_->heldMessages.empty()) Later(state_, [](State& s) { s.FlushMessages(); });
  return id;
}

void Messaging::UnsubscribeTokenReceived(int id) {
  auto& v = state_->tokenHandlers;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& h) { return h.first == id; }), v.end());
}

void Messaging::UnsubscribeMessageReceived(int id) {
  auto& v = state_->messageHandlers;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& h) { return h.first == id; }), v.end());
}

size_t Messaging::tokenSubscribers() const { return state_->tokenHandlers.size(); }
size_t Messaging::messageSubscribers() const { return state_->messageHandlers.size(); }

void Messaging::DeliverToken(std::string token) {
  Later(state_, [token = std::move(token)](State& s) {
    // Stored before the handlers run, so a handler subscribed from inside one of them finds a
    // token and gets its own replay.
    s.token = token;
    s.CallTokenHandlers(TokenReceivedEventArgs{token});
  });
}

void Messaging::DeliverMessage(FirebaseMessage message) {
  Later(state_, [message = std::move(message)](State& s) mutable {
    // Queued behind whatever is still held, so messages go out in order of arrival.
    s.heldMessages.push_back(std::move(message));
    s.FlushMessages();
  });
}

}  // namespace sdk::firebase
