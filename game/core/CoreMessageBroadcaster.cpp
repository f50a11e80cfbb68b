/*
 * Delivers each message to the handler list and, through a forwarder that is itself a handler, to
 * the filtered streams. Handlers may add, remove or send while a delivery runs: numbered
 * deliveries and removal marks decide who still hears what, and marked entries are erased once the
 * outermost delivery ends.
 */
#include "game/core/CoreMessageBroadcaster.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/object/Recycled.h"
#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"

YORLA_TYPE(CoreMessageBroadcaster, engine::Component);

namespace {
// A receiver's failure stays with that receiver.
template <class F>
void Guarded(CoreMessage message, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    engine::Log::Error("A receiver of " + std::string(ToString(message)) + " failed: " + e.what());
  } catch (...) {
    engine::Log::Error("A receiver of " + std::string(ToString(message)) + " failed");
  }
}
}  // namespace

engine::Ref<CoreMessageBroadcaster> CoreMessageBroadcaster::_instance;

void CoreMessageBroadcaster::MessageReceivedEvent::Add(const void* owner, int id, messageHandler handler) {
  entries_.push_back(Entry{owner, id, std::move(handler), notRemoved});
}

void CoreMessageBroadcaster::MessageReceivedEvent::Remove(const void* owner, int id) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.removed == notRemoved && e.owner == owner && e.id == id; });
  if (it == entries_.end()) return;
  if (depth_ == 0) {
    entries_.erase(it);
    return;
  }
  // Erasing now would shift the entries under the running loop, so the entry is only stamped with
  // the latest delivery's number.
  it->removed = generation_;
  dirty_ = true;
}

std::size_t CoreMessageBroadcaster::MessageReceivedEvent::Count() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed == notRemoved; }));
}

void CoreMessageBroadcaster::MessageReceivedEvent::Invoke(CoreMessage message,
                                                          const std::shared_ptr<CoreMessageArgument>& arg) {
  // Kept in a local because nested deliveries raise generation_ while this one is still running.
  const std::uint64_t g = ++generation_;
  struct Depth {
    MessageReceivedEvent& ev;
    explicit Depth(MessageReceivedEvent& e) : ev(e) { ++ev.depth_; }
    ~Depth() {
      if (--ev.depth_ == 0 && ev.dirty_) {
        ev.dirty_ = false;
        std::erase_if(ev.entries_, [](const Entry& e) { return e.removed != notRemoved; });
      }
    }
  } depth(*this);
  // Fixed before the loop, so handlers appended during this delivery wait for the next one.
  // Indexing is used because appending to a deque invalidates its iterators, though not references
  // to its elements.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = entries_[i];
    // A handler removed during delivery 5 is stamped 5: delivery 5 still calls it (5 < 5 is
    // false), while a nested delivery 6 skips it. Live entries hold the largest value and always
    // pass.
    if (e.removed < g) continue;  // removed before this delivery began
    Guarded(message, [&] { e.handler(message, arg); });
  }
}

CoreMessageBroadcaster* CoreMessageBroadcaster::GetInstance() {
  if (CoreMessageBroadcaster* hub = _instance.get()) return hub;
  if (!engine::Engine::Current()) return nullptr;
  // A failed search leaves the cache null, so the next call searches again.
  _instance.Reset(engine::SceneManager::Instance().FindObjectOfType<CoreMessageBroadcaster>());
  return _instance.get();
}

void CoreMessageBroadcaster::Start() {
  OnMessageReceived.Add(this, [this](CoreMessage message, const std::shared_ptr<CoreMessageArgument>& arg) {
    SubjectMessage.OnNext(MessagePair(message, arg));
  });
}

void CoreMessageBroadcaster::BroadcastMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>& arg) {
  if (!arg) {
    BroadcastMessage(message, engine::MakeRecycled<CoreMessageArgument>());
    return;
  }
  OnMessageReceived.Invoke(message, arg);
}

engine::rx::Observable<CoreMessageBroadcaster::MessagePair> CoreMessageBroadcaster::SubscribeForMessage(
    CoreMessage messageToSubscribe) const {
  using Observer = engine::rx::Observer<MessagePair>;
  return engine::rx::Observable<MessagePair>(
      [source = SubjectMessage.AsObservable(), messageToSubscribe](Observer down) {
        // Shared because both the next and the completed callbacks need the one observer.
        auto d = std::make_shared<Observer>(std::move(down));
        return source.Subscribe(Observer{[d, messageToSubscribe](const MessagePair& pair) {
                                           if (pair.first != messageToSubscribe) return;
                                           // Guarded per subscriber: an exception leaving here
                                           // would reach the forwarder and cut off the stream's
                                           // remaining subscribers.
                                           Guarded(pair.first, [&] { d->Next(pair); });
                                         },
                                         [d] { d->Completed(); }});
      });
}
