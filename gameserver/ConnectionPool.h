#pragma once
// Connections handed to one transaction at a time: a thread takes a free one or opens a new one up to the limit,
// and waits when all are busy.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace gameserver {

template <class Connection>
class ConnectionPool {
 public:
  ConnectionPool(std::size_t limit, std::function<std::unique_ptr<Connection>()> open)
      : limit_(limit < 1 ? 1 : limit), open_(std::move(open)) {}

  /// Returns the connection to the pool when it goes out of scope; a broken one (Discard) is closed instead.
  class Lease {
   public:
    Lease(ConnectionPool& pool, std::unique_ptr<Connection> c) : pool_(pool), c_(std::move(c)) {}
    ~Lease() { pool_.Give(std::move(c_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection& operator*() { return *c_; }
    Connection* operator->() { return c_.get(); }
    void Discard() { c_.reset(); }

   private:
    ConnectionPool& pool_;
    std::unique_ptr<Connection> c_;
  };

  /// `fresh`: a newly opened connection rather than a pooled one (a pooled one was found broken, so the others,
  /// as old, may be too); an idle one makes room for it when the pool is full.
  Lease Take(bool fresh = false) {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [&] { return !free_.empty() || open_count_ < limit_; });
    if (fresh && open_count_ >= limit_) {
      free_.pop_back();
      --open_count_;
    }
    if (!fresh && !free_.empty()) {
      auto c = std::move(free_.back());
      free_.pop_back();
      return Lease(*this, std::move(c));
    }
    ++open_count_;
    lock.unlock();
    try {
      return Lease(*this, open_());
    } catch (...) {
      lock.lock();
      --open_count_;
      available_.notify_one();
      throw;
    }
  }

 private:
  void Give(std::unique_ptr<Connection> c) {
    {
      std::lock_guard lock(mutex_);
      if (c)
        free_.push_back(std::move(c));
      else
        --open_count_;
    }
    available_.notify_one();
  }

  const std::size_t limit_;
  std::function<std::unique_ptr<Connection>()> open_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<Connection>> free_;
  std::size_t open_count_ = 0;
};

}  // namespace gameserver
