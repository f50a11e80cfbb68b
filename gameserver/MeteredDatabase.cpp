#include "gameserver/MeteredDatabase.h"

namespace gameserver {

template <class Run>
void MeteredDatabase::Metered(Run&& run) {
  struct Running {
    std::atomic<int>& n;
    explicit Running(std::atomic<int>& count) : n(count) { ++n; }
    ~Running() { --n; }
  } running(running_);
  try {
    run();
  } catch (const SqlError& e) {
    if (e.kind != SqlError::Kind::Unique) ++errors_;
    throw;
  } catch (const std::exception&) {
    ++errors_;
    throw;
  }
  // Anything else is a rule's refusal carried out of its transaction: no fault of the store.
}

void MeteredDatabase::Write(const std::function<void(SqlConnection&)>& work) {
  Metered([&] { store_->Write(work); });
}

void MeteredDatabase::Read(const std::function<void(SqlConnection&)>& work) {
  Metered([&] { store_->Read(work); });
}

}  // namespace gameserver
