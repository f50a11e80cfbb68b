#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "engine/object/Component.h"
#include "engine/rx/Subject.h"
#include "game/core/CoreMessage.h"
#include "game/core/CoreMessageArgument.h"

/// The message hub: one per game, in the scene that stays loaded. Delivery is synchronous, on the sender's call.
///
/// Delivery rules of one message:
/// - the handlers of OnMessageReceived run in the order they were added, each with (message, arg);
/// - the handler list is the one of the moment the delivery began: a handler added during it first runs on the next
///   message, a handler removed during it still receives this one (unlike Event<> and the reactive streams, which
///   skip it; receivers that leave while a message is delivered rely on hearing it out);
/// - a handler that sends a message causes a nested delivery that completes before the outer one goes on;
/// - the hub's own forwarder is one of the handlers (added when the hub starts), so every stream subscriber
///   (SubscribeForMessage) runs at the forwarder's place in that order;
/// - a handler or subscriber that throws is logged at error level; the others still get the message.
/// Delivering allocates nothing.
class CoreMessageBroadcaster : public engine::Component {
 public:
  /// The payload is never null.
  using messageHandler = std::function<void(CoreMessage message, const std::shared_ptr<CoreMessageArgument>& arg)>;
  using MessagePair = std::pair<CoreMessage, std::shared_ptr<CoreMessageArgument>>;

  /// The multicast event of unfiltered handlers. A handler is identified by its owner (a component passes `this`)
  /// and a small id telling apart several handlers of one owner.
  class MessageReceivedEvent {
   public:
    void Add(const void* owner, messageHandler handler) { Add(owner, 0, std::move(handler)); }
    void Add(const void* owner, int id, messageHandler handler);
    /// Removes the first live handler added with the same owner and id; nothing when there is none.
    void Remove(const void* owner, int id = 0);
    /// Live handlers (not removed).
    std::size_t Count() const;

   private:
    friend class CoreMessageBroadcaster;
    void Invoke(CoreMessage message, const std::shared_ptr<CoreMessageArgument>& arg);

    static constexpr std::uint64_t notRemoved = UINT64_MAX;
    struct Entry {
      const void* owner;
      int id;
      messageHandler handler;
      // Generation of the removal: the entry still takes part in deliveries that began up to then.
      std::uint64_t removed;
    };
    // Entries are only appended while a delivery runs (removals mark them, the outermost delivery compacts), so a
    // delivery that visits the entries present when it began sees exactly the handlers added before it. A deque keeps
    // a running handler in place while another handler appends behind it.
    std::deque<Entry> entries_;
    std::uint64_t generation_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
  };

  /// The cached hub while it is alive; else the first live hub among the loaded scenes (then cached); else null.
  static CoreMessageBroadcaster* GetInstance();

  /// Start hook: adds the forwarder that pushes every message onto the stream.
  void Start() override;

  /// Delivers `message` under the rules above. A null `arg` is replaced by an empty argument.
  void BroadcastMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>& arg);
  /// The (message, arg) pairs whose message is `messageToSubscribe`. Subscribe in a start hook or later; pairs flow
  /// once the hub has started.
  engine::rx::Observable<MessagePair> SubscribeForMessage(CoreMessage messageToSubscribe) const;

  MessageReceivedEvent OnMessageReceived;

 private:
  static engine::Ref<CoreMessageBroadcaster> _instance;
  // Created with the hub, so receivers that start before it can already subscribe.
  engine::rx::Subject<MessagePair> SubjectMessage;
};
