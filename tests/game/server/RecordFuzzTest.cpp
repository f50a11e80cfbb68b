// Seeded mutations of valid answers and stored values, fed to every record parser and to the proxy's readers of the
// store. Runs YORLA_FUZZ_SECONDS (3 by default) from seed YORLA_FUZZ_SEED (1 by default); a failure names the seed,
// the round and the input, so it can be run again alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/MemoryPreferenceStore.h"
#include "engine/platform/Platform.h"
#include "game/network/OutsideText.h"
#include "game/network/PlayerPrefsProxy.h"
#include "game/network/RequestLog.h"
#include "game/network/ServerAnswer.h"
#include "game/rules/Records.h"
#include "support/EngineFixture.h"

using namespace YorlaAPI;
using nlohmann::json;

namespace {

// Valid texts of the record kinds and of the stored log, from which the bad ones are made. The
// first must stay a full account, because RecordParsers builds its device copy from it.
const std::vector<std::string>& Seeds() {
  static const std::vector<std::string> seeds = {
      R"({"id":8,"username":"kim","email":"k@m.kr","user_state":{"heart":3,"gold":10,"pearl":250,"shield":2,)"
      R"("booster":1,"today_heart_ad_count":4,"heart_filled_at":"2024-05-01T12:15:00","ad_removed":false,)"
      R"("heart_free_until":"2024-05-01T13:00:00.123+09:00","done_tutorial":true},"user_tier":{"tier":45,"rating":1234}})",
      R"({"heart":5,"heart_filled_at":"2024-05-01T11:50:00","heart_free_until":"","shield":1,"booster":1})",
      R"({"heart":0,"heart_filled_at":"2024-05-01T12:05:00","heart_free_until":null,"shield":0,"booster":3})",
      R"({"tier":20,"rating":0})",
      R"({"top_100":[{"user":{"id":1,"username":"Hi0"},"tier":45,"rating":10000,"rank":1},)"
      R"({"user":{"id":2,"username":"Hi1"},"tier":45,"rating":9990,"rank":2}],)"
      R"("current_user":{"user":{"id":8,"username":"kim"},"tier":20,"rating":0,"rank":431}})",
      R"([{"id":1,"group_name":"hearts","item_type":"heart","detail":"x 5","quantity":5,"paid_by":"pearl","price":500},)"
      R"({"id":2,"group_name":"free","item_type":"heart_free","detail":"1 hr","quantity":0,"paid_by":"ad","price":0}])",
      R"({"group_name":"hearts","item_list":[{"id":1,"item_type":"heart","quantity":5}]})",
      R"({"username":"kim","changed":true})",
      R"({"message":"ok"})",
      R"({"now":"2024-05-01T12:00:00"})",
      R"({"id":"e1","type":"notice","payload":"{}"})",
      R"({"list":[{"requestType":1,"url":"v1/use-heart","formAsJson":"{\"use_at\":\"2024-05-01T12:00:00\"}"},)"
      R"({"requestType":0,"url":"v1/acquire-heart","formAsJson":""},)"
      R"({"requestType":1,"url":"v1/use-item","formAsJson":"{\"shield\":true,\"booster\":false}"}]})",
  };
  return seeds;
}

/// Makes one hostile text out of a valid one.
class Mutator {
 public:
  // Every choice draws from this one generator, so a seed repeats the same inputs as long as the
  // seeds and the order of draws stay the same. The standard leaves the distributions to the
  // library, so another standard library may give other inputs.
  explicit Mutator(unsigned seed) : random_(seed) {}

  // Steps build on each other: a text cut short by the first may get random bytes in the second. A
  // structural step leaves a text alone once it no longer parses.
  std::string Mutate(std::string text) {
    const int steps = Pick(1, 3);
    for (int i = 0; i < steps; ++i) text = Once(std::move(text));
    return text;
  }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  // The result can equal the size, one past the last byte. That suits substr and insert, but
  // indexing needs the clamp used for the random bytes.
  size_t At(const std::string& s) {
    return s.empty() ? 0 : std::uniform_int_distribution<size_t>(0, s.size())(random_);
  }

  std::string Once(std::string text) {
    switch (Pick(0, 7)) {
      case 0:  // truncation
        return text.substr(0, At(text));
      case 1: return Structural(text, [this](json& v) { v = OtherType(v); });
      case 2: return Structural(text, [this](json& v) { v = HugeNumber(); });
      case 3:  // deep nesting around a value, or as the whole text
        return Structural(text, [this](json& v) { v = json::parse(Nest(Pick(50, 150), v.dump())); });
      case 4: {  // now and then as deep as an answer under the size limit can be
        // One time in 200 the depth is 20000 or more; otherwise 100 to 3000 keeps the rounds
        // quick. Half of the texts are closed properly, the others are only opening brackets.
        const int depth = Pick(0, 199) == 0 ? Pick(20000, 150000) : Pick(100, 3000);
        return Pick(0, 1) ? Nest(depth, text) : std::string(static_cast<size_t>(depth), '[');
      }
      case 5: {  // invalid UTF-8 inside the text, often inside a string
        static const std::vector<std::string> bad = {"\xff",     "\xc3\x28",       "\x80",
                                                     "\xc0\xaf", "\xed\xa0\x80",   "\xf4\x90\x80\x80",
                                                     "\\ud800",  "\\udfff\\ud800", std::string(1, '\0')};
        const size_t at = text.find('"', At(text));
        // Goes in right after the next quote, or anywhere if none follows. The upper bound 8 is
        // the last index of the list above and has to change with it.
        text.insert(at == std::string::npos ? At(text) : at + 1, bad[static_cast<size_t>(Pick(0, 8))]);
        return text;
      }
      case 6: {  // random bytes flipped
        for (int i = Pick(1, 4); i > 0 && !text.empty(); --i)
          text[std::min(At(text), text.size() - 1)] = static_cast<char>(Pick(0, 255));
        return text;
      }
      default: {  // a piece of another seed spliced in
        const std::string& other = Seeds()[static_cast<size_t>(Pick(0, static_cast<int>(Seeds().size()) - 1))];
        // May be the very end of the other seed, in which case nothing is spliced in and the text
        // is only cut.
        const size_t from = At(other);
        return text.substr(0, At(text)) + other.substr(from, static_cast<size_t>(Pick(0, 200)));
      }
    }
  }

  // Alternates objects and arrays, starting with an object: depth 3 around 7 gives
  // {"a":[{"a":7}]}. Closing runs backwards so that each bracket meets its own partner.
  static std::string Nest(int depth, const std::string& inner) {
    std::string out;
    // A level takes at most 5 characters to open and 1 to close.
    out.reserve(inner.size() + static_cast<size_t>(depth) * 6);
    for (int i = 0; i < depth; ++i) out += (i % 2) ? "[" : "{\"a\":";
    out += inner;
    for (int i = depth - 1; i >= 0; --i) out += (i % 2) ? "]" : "}";
    return out;
  }

  /// Replaces one value somewhere in the parsed text, when it parses.
  std::string Structural(const std::string& text, const std::function<void(json&)>& change) {
    if (JsonNestingDepth(text) > 200) return text;  // writing it back would recurse that deep
    // The false turns parse errors into a discarded value instead of an exception, since earlier
    // steps often leave text that is no JSON.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) return text;
    json* v = &root;
    // Walks down from the root, going one level deeper with a chance of 3 in 4. The root itself
    // can therefore be the value that is changed.
    while (v->is_structured() && !v->empty() && Pick(0, 3) != 0) {
      auto it = v->begin();
      std::advance(it, Pick(0, static_cast<int>(v->size()) - 1));
      v = &*it;
    }
    // Stored logs hold JSON inside texts: reach into those too.
    if (v->is_string() && Pick(0, 1)) {
      json inner = json::parse(v->get<std::string>(), nullptr, false);
      // The inner text gets the same depth limit as the outer one, because it is written back by
      // recursion too.
      if (!inner.is_discarded() && JsonNestingDepth(v->get<std::string>()) <= 200) {
        change(inner);
        *v = inner.dump(-1, ' ', false, json::error_handler_t::replace);
        return root.dump(-1, ' ', false, json::error_handler_t::replace);
      }
    }
    change(*v);
    // By default dump throws on invalid UTF-8; the replace handler writes a replacement character
    // instead, so the mutator itself does not stop the run.
    return root.dump(-1, ' ', false, json::error_handler_t::replace);
  }

  // Most choices give a value of another type, some by chance one of the same type. The last is a
  // time with a space for the T, which ParseTimeText refuses.
  json OtherType(const json& v) {
    switch (Pick(0, 6)) {
      case 0: return v.is_string() ? json(5) : json(std::string("5"));
      case 1: return json(nullptr);
      case 2: return json(Pick(0, 1) == 1);
      case 3: return json::array({1, "x"});
      case 4: return json::object({{"id", 1}});
      case 5: return json(2.5);
      default: return json(std::string("2020-03-01 09:05:00"));
    }
  }

  // Aims at the edges of number types: 2147483648 and -2147483649 lie one outside a 32-bit int,
  // and the 30-digit integer fits no 64-bit type, so the parser keeps it as a double.
  json HugeNumber() {
    switch (Pick(0, 7)) {
      case 0: return json(1e308);
      case 1: return json(-1e308);
      case 2: return json(std::numeric_limits<std::uint64_t>::max());
      case 3: return json(std::numeric_limits<std::int64_t>::min());
      case 4: return json(2147483648LL);
      case 5: return json(-2147483649LL);
      case 6: return json(4.9e-324);
      default: return json::parse("123456789012345678901234567890");
    }
  }

  std::mt19937 random_;
};

/// A record read from a hostile text writes JSON that reads back to the same record.
template <class T>
void ExpectStableRecord(const std::string& text) {
  auto r = ParseRecord<T>(text);
  // Refusing the text is a valid result; only an accepted one has to be stable.
  if (!r) return;
  const std::string once = ToJson(*r);
  auto again = ParseRecord<T>(once);
  ASSERT_NE(again, nullptr) << once.substr(0, 200);
  // Compares the second writing with the first, not with the input, because bad or unknown fields
  // may rightly be lost on the first reading.
  ASSERT_EQ(ToJson(*again), once);
}

class Fuzz : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Puts fresh fakes in place before the proxy is built, and keeps them so that the checks can
    // reach the store directly.
    fakes_ = engine::Platform::Reset();
    // Built without a model, as these checks only use the handlers and the store.
    proxy_.emplace(nullptr);
  }
  void TearDown() override {
    // The proxy goes before the platform services under it are replaced.
    proxy_.reset();
    engine::Platform::Reset();
    EngineTest::TearDown();
  }

  // Every text goes to every parser, whatever record it came from, so parsers also meet
  // well-formed answers of the wrong kind.
  void RecordParsers(const std::string& text) {
    ExpectStableRecord<User>(text);
    ExpectStableRecord<UserState>(text);
    ExpectStableRecord<UserTier>(text);
    ExpectStableRecord<LeaderboardRecord>(text);
    ExpectStableRecord<Leaderboard>(text);
    ExpectStableRecord<ShopItem>(text);
    ExpectStableRecord<ShopItemList>(text);
    ExpectStableRecord<ItemGroup>(text);
    ExpectStableRecord<ChangeUsername>(text);
    ExpectStableRecord<MessageResponse>(text);
    ExpectStableRecord<CurrentTime>(text);
    ExpectStableRecord<UserEvent>(text);
    // The account answer over a device copy: taken only with an integer id, and then a record that reads back.
    static const std::shared_ptr<const User> device = ParseRecord<User>(Seeds()[0]);
    // Once over an existing account and once with none, as the reader takes either.
    for (const User* current : {device.get(), static_cast<const User*>(nullptr)}) {
      const auto account = ReadAccountAnswer(text, current);
      if (!account) continue;
      // Parses without the no-throw flag on purpose: an accepted answer has to be valid JSON, and
      // an exception here fails the test.
      const json answer = json::parse(text);
      ASSERT_TRUE(answer.at("id").is_number_integer());
      // Compared as JSON numbers, so an id that was cut down to fit a smaller type would show.
      ASSERT_EQ(json(account->id), answer.at("id"));
      ASSERT_EQ(ToJson(*ParseRecord<User>(ToJson(*account))), ToJson(*account));
    }
  }

  /// The stored log: only sendable entries come out, they survive being written again, and an unreadable text is
  /// kept whole before anything is written over it.
  void StoredLog(const std::string& text, int sent) {
    fakes_.prefs->DeleteAll();
    fakes_.prefs->SetString("log", text);
    // 0 leaves the key out; the caller also passes -1 and values that may exceed the number of
    // entries.
    if (sent) fakes_.prefs->SetInt("log_sent", sent);
    bool intact = true;
    const auto pending = RequestLog().Pending(&intact);
    for (const ProxyLog& e : pending) {
      ASSERT_FALSE(e.url.empty());
      // A url may hold only visible ASCII, with no spaces or control characters. The casts matter
      // where char is signed, as bytes from 0x80 up would be negative there.
      for (char c : e.url) ASSERT_TRUE(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7f);
      if (e.requestType == RequestType::POST) {
        ASSERT_TRUE(Form::parse(e.formAsJson, nullptr, false).is_object());
      }
    }
    ASSERT_EQ(ParseProxyLogList(ProxyLogListToJson(pending)), pending);
    // This is the write that replaces the stored text, so the copy set aside is checked only after
    // it.
    ASSERT_TRUE(proxy_->WriteLog({RequestType::GET, "v1/acquire-heart", ""}));
    auto after = RequestLog().Pending();
    // The new entry joins the usable ones; none of them may be lost or doubled by the rewrite.
    ASSERT_EQ(after.size(), pending.size() + 1);
    if (!intact) {
      ASSERT_EQ(fakes_.prefs->GetString("log_unreadable"), text);
    }
  }

  /// A refusal noted over a hostile "log_refused": the list that follows is ours and ends with it, and a text that
  /// was not ours to extend is kept whole.
  void StoredRefusals(const std::string& text) {
    fakes_.prefs->DeleteAll();
    fakes_.prefs->SetString("log_refused", text);
    const ProxyLog entry{RequestType::GET, "v1/acquire-heart", ""};
    RequestLog log;
    std::string why;
    ASSERT_TRUE(log.Append(entry, {}, &why)) << why;
    // The bad text also serves as the answer that came with the refusal, so it has to be written
    // into the list without breaking it.
    ASSERT_TRUE(log.Refused(entry, 403, text, &why)) << why;
    const json refused = json::parse(fakes_.prefs->GetString("log_refused"), nullptr, false);
    ASSERT_TRUE(refused.is_object() && refused.contains("list") && refused["list"].is_array());
    ASSERT_EQ(refused["list"].back()["status"], 403);
    // A list of one means the old text was not extended, so it must be found whole under the
    // second key. A longer list means the entry was added to a readable one, and an empty text
    // leaves nothing to keep.
    if (refused["list"].size() == 1 && !text.empty()) {
      ASSERT_EQ(fakes_.prefs->GetString("log_refused_2"), text);
    }
    // Noting the refusal also takes the entry out of the log, so it is not sent again.
    ASSERT_TRUE(log.Pending().empty());
  }

  /// The handlers over a hostile stored state: a refusal changes nothing, an acceptance logs exactly one entry and
  /// leaves a readable state.
  void StoredState(const std::string& text) {
    fakes_.prefs->DeleteAll();
    fakes_.prefs->SetString("user_state", text);
    // Takes the state and log size before the request and compares them after it. That works only
    // because these handlers call back before run returns; a later answer would count as a
    // refusal.
    auto handle = [&](const std::function<void(std::function<void(bool)>)>& run) {
      const std::string before = fakes_.prefs->GetString("user_state");
      const size_t logged = RequestLog().Pending().size();
      bool accepted = false;
      run([&](bool s) { accepted = s; });
      if (accepted) {
        ASSERT_EQ(RequestLog().Pending().size(), logged + 1);
        ASSERT_NE(PlayerPrefsProxy::GetUserState(), nullptr);
      } else {
        ASSERT_EQ(fakes_.prefs->GetString("user_state"), before);
        ASSERT_EQ(RequestLog().Pending().size(), logged);
      }
    };
    Form useAt;
    useAt["use_at"] = "2024-05-01T12:00:00";
    Form items;
    items["shield"] = true;
    items["booster"] = true;
    // The three requests run on one store, each starting from what the one before left behind,
    // which is why handle takes new snapshots every time.
    handle([&](auto done) {
      proxy_->MediateGetRequest<UserState>("v1/acquire-heart", [done](bool s, auto) { done(s); });
    });
    handle([&](auto done) {
      proxy_->MediatePostRequest<UserState>("v1/use-heart", useAt, [done](bool s, auto) { done(s); });
    });
    handle(
        [&](auto done) { proxy_->MediatePostRequest<Unit>("v1/use-item", items, [done](bool s, auto) { done(s); }); });
    (void)PlayerPrefsProxy::GetUser();
  }

  engine::PlatformFakes fakes_{};
  std::optional<PlayerPrefsProxy> proxy_;
};

// Makes a text fit for a failure message: the first 300 bytes, with unprintable ones as hex, so
// that byte 0xff is shown as \xff. Going through unsigned char keeps such a byte from being
// widened to a negative number.
std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s.substr(0, 300)) {
    if (c >= 0x20 && c < 0x7f) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return s.size() > 300 ? out + "... (" + std::to_string(s.size()) + " bytes)" : out;
}

TEST_F(Fuzz, HostileAnswersAndStoredValuesNeverBreakTheReaders) {
  const char* secondsText = std::getenv("YORLA_FUZZ_SECONDS");
  const char* seedText = std::getenv("YORLA_FUZZ_SEED");
  // A text that is no number gives 0 seconds, so no round runs and the check at the end fails
  // instead of passing unnoticed.
  const double seconds = secondsText ? std::atof(secondsText) : 3.0;
  const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 1u;
  Mutator mutate(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long rounds = 0;
  // The clock is read between rounds only, so a round that has begun goes through all seeds and
  // may run a little over.
  while (std::chrono::steady_clock::now() < end && !HasFatalFailure()) {
    for (const std::string& valid : Seeds()) {
      const std::string text = mutate.Mutate(valid);
      SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(rounds) + ": " + Printable(text));
      RecordParsers(text);
      // Cycles through -1, 0, 1, 2 and 3 from round to round.
      StoredLog(text, static_cast<int>(rounds % 5) - 1);
      StoredState(text);
      StoredRefusals(text);
      // Bad input makes the readers log a lot, so the captured lines are dropped to keep memory
      // flat over a long run.
      log_.Clear();
      // A failed ASSERT leaves only the helper it stands in, so the loop has to ask before going
      // on; otherwise later inputs would bury the first failure.
      if (HasFatalFailure()) break;
    }
    ++rounds;
  }
  std::printf("fuzz: seed %u, %ld rounds of %zu inputs in %.1f s\n", seed, rounds, Seeds().size(), seconds);
  EXPECT_GT(rounds, 0);
}

}  // namespace
