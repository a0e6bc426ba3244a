#pragma once
// Simulated Firebase Cloud Messaging: the registration token and incoming messages, as events. The world
// side delivers them; subscribers hear them on the main thread at the start of the next frame. What
// arrives before anyone listens is held: a new token subscriber hears the latest token, and messages
// wait for the first message subscriber. Per-engine service; subscribe on the main thread.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sdk::firebase {

struct FirebaseMessage {
  std::string From;
  std::string To;
  std::string MessageId;
  std::map<std::string, std::string> Data;
  std::string NotificationTitle;
  std::string NotificationBody;
};

struct TokenReceivedEventArgs {
  std::string Token;
};

struct MessageReceivedEventArgs {
  FirebaseMessage Message;
};

class Messaging {
 public:
  using TokenHandler = std::function<void(const TokenReceivedEventArgs&)>;
  using MessageHandler = std::function<void(const MessageReceivedEventArgs&)>;

  Messaging();
  static Messaging& Get();

  // Return an id for the matching Unsubscribe.
  int SubscribeTokenReceived(TokenHandler handler);
  int SubscribeMessageReceived(MessageHandler handler);
  void UnsubscribeTokenReceived(int id);
  void UnsubscribeMessageReceived(int id);
  size_t tokenSubscribers() const;
  size_t messageSubscribers() const;

  // World side (main thread).
  void DeliverToken(std::string token);
  void DeliverMessage(FirebaseMessage message);

  struct State;  // shared with pending deliveries, which find it gone if the service is

 private:
  std::shared_ptr<State> state_;
};

}  // namespace sdk::firebase
