#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "gameserver/Sql.h"

namespace gameserver {

/// The store as the server uses it, counted for the metrics: transactions running (the pool's use) and those that
/// failed in the store itself. A rule's refusal or a unique-key clash its caller handles is no store error.
class MeteredDatabase : public Database {
 public:
  MeteredDatabase(std::unique_ptr<Database> store, std::size_t connections)
      : store_(std::move(store)), connections_(connections) {}

  std::string_view Dialect() const override { return store_->Dialect(); }
  void Write(const std::function<void(SqlConnection&)>& work) override;
  void Read(const std::function<void(SqlConnection&)>& work) override;
  int CountShards() const override { return store_->CountShards(); }

  std::uint64_t errors() const { return errors_; }
  int running() const { return running_; }
  std::size_t connections() const { return connections_; }

 private:
  template <class Run>
  void Metered(Run&& run);

  std::unique_ptr<Database> store_;
  std::size_t connections_;
  std::atomic<int> running_{0};
  std::atomic<std::uint64_t> errors_{0};
};

}  // namespace gameserver
