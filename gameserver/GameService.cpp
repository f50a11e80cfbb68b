#include "gameserver/GameService.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "gameserver/HeartRules.h"
#include "gameserver/NameRules.h"
#include "gameserver/Secrets.h"
#include "gameserver/StandingRules.h"
#include "gameserver/Utf8.h"

namespace gameserver {
using YorlaAPI::ToJson;

namespace {

/// A refusal found before the store was touched, or by a rule inside the transaction (which then rolls back).
struct Refused {
  Refusal refusal;
};

ApiReply FromRefusal(const Refusal& r) { return ErrorReply(r.status, r.code, r.message); }

ApiReply Ok(std::int64_t account, std::string body) {
  ApiReply reply;
  reply.account = account;
  reply.body = std::move(body);
  return reply;
}

ApiReply BadForm(const std::string& why) { return ErrorReply(400, "bad_form", why); }

std::string UnknownAccount() { return "the session's account no longer exists"; }

}  // namespace

ApiReply ErrorReply(int status, const std::string& code, const std::string& message) {
  ApiReply reply;
  reply.status = status;
  reply.error = code;
  reply.body = nlohmann::json{{"error", code}, {"message", message}}.dump(-1, ' ', false,
                                                                          nlohmann::json::error_handler_t::replace);
  return reply;
}

GameService::GameService(Database& db, const ServerClock& clock, Catalogue catalogue, ServiceOptions options)
    : db_(db),
      clock_(clock),
      catalogue_(std::move(catalogue)),
      options_(options),
      leaderboard_(db.CountShards()),
      accounts_(leaderboard_),
      sessions_(options.sessionLifetime) {}

std::optional<std::int64_t> GameService::Session(const std::string& cookieValue) const {
  std::optional<std::int64_t> account;
  db_.Read([&](SqlConnection& c) { account = sessions_.Resolve(c, cookieValue, clock_.Now()); });
  return account;
}

std::string GameService::StateJson(const Account& a) const { return ToJson(ToUserState(a, clock_.Now())); }

ApiReply GameService::Change(std::int64_t account, const Rule& rule,
                             const std::function<std::string(const Account&)>& answer) const {
  try {
    std::string body;
    db_.Write([&](SqlConnection& c) {
      auto before = accounts_.Load(c, account, true);
      if (!before) throw Refused{{401, "no_account", UnknownAccount()}};
      Account after = *before;
      if (auto refusal = rule(after, c)) throw Refused{*refusal};
      accounts_.Save(c, *before, after);
      body = answer ? answer(after) : StateJson(after);
    });
    return Ok(account, std::move(body));
  } catch (const Refused& r) {
    ApiReply reply = FromRefusal(r.refusal);
    reply.account = account;
    return reply;
  }
}

std::string GameService::NewAccountName(SqlConnection& c, const std::string& displayName) const {
  const std::string base = NameRules::FromDisplayName(displayName);
  if (!accounts_.NameTaken(c, NameRules::Key(base))) return base;
  // Taken: the name with a number after it, shortened to leave room.
  const auto cps = DecodeUtf8(base);
  std::string stem;
  for (std::size_t i = 0; cps && i < cps->size() && i + 5 <= NameRules::maxLength; ++i) stem += (*cps)[i].bytes;
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string candidate = stem + std::to_string(1000 + std::stoul(RandomHex(2), nullptr, 16) % 9000);
    if (!accounts_.NameTaken(c, NameRules::Key(candidate))) return candidate;
  }
  return "P" + RandomHex(5).substr(0, 10);
}

ApiReply GameService::Login(const std::string& idToken, const std::string& defaultName,
                            const std::string& oldCookie) const {
  if (idToken.empty()) return ErrorReply(400, "no_id_token", "id_token is missing");
  const std::string tokenHash = Sha256Hex(idToken);
  const auto now = clock_.Now();
  // Two first sign-ins of one token (or two new players picking one name) at the same moment: the loser of the
  // race meets the unique index and simply runs again.
  for (int attempt = 1;; ++attempt) {
    try {
      ApiReply reply;
      db_.Write([&](SqlConnection& c) {
        std::optional<Account> account;
        if (auto id = accounts_.FindByToken(c, tokenHash)) account = accounts_.Load(c, *id, false);
        if (!account) account = accounts_.Create(c, tokenHash, NewAccountName(c, defaultName), options_.start, now);
        if (!oldCookie.empty()) sessions_.Close(c, oldCookie);
        reply = Ok(account->id, ToJson(ToUser(*account, now)));
        reply.sessionCookie = sessions_.Open(c, account->id, now);
      });
      return reply;
    } catch (const SqlError& e) {
      if (e.kind != SqlError::Kind::Unique || attempt == 3) throw;
    }
  }
}

ApiReply GameService::Me(std::int64_t account) const {
  std::optional<Account> a;
  db_.Read([&](SqlConnection& c) { a = accounts_.Load(c, account, false); });
  if (!a) return ErrorReply(401, "no_account", UnknownAccount());
  return Ok(account, ToJson(ToUser(*a, clock_.Now())));
}

ApiReply GameService::UseHeart(std::int64_t account, const Form& form) const {
  const auto text = form.Text("use_at");
  if (!text) return BadForm("form field \"use_at\" is missing");
  const auto useAt = YorlaAPI::ParseTimeText(*text);
  if (!useAt) return BadForm("use_at must be a time text yyyy-MM-ddTHH:mm:ss");
  return Change(account, [&](Account& a, SqlConnection&) { return HeartRules::Use(a, *useAt, clock_.Now()); });
}

ApiReply GameService::AcquireHeart(std::int64_t account) const {
  return Change(account, [&](Account& a, SqlConnection&) { return HeartRules::Acquire(a, clock_.Now()); });
}

ApiReply GameService::HeartFreeExpired(std::int64_t account) const {
  return Change(account, [&](Account& a, SqlConnection&) { return HeartRules::FreePeriodOver(a, clock_.Now()); });
}

ApiReply GameService::RefillHeartsByAd(std::int64_t account) const {
  return Change(account, [&](Account& a, SqlConnection&) { return HeartRules::RefillByAd(a, clock_.Now()); });
}

ApiReply GameService::ChangeName(std::int64_t account, const Form& form) const {
  const auto name = form.Text("name_to_change");
  if (!name) return BadForm("form field \"name_to_change\" is missing");
  const std::string wanted(*name);
  // The game tells three outcomes apart: changed, "cannot be changed" (success, changed false) and
  // "duplicated" (a failure status).
  const auto answer = [](const std::string& username, bool changed) {
    YorlaAPI::ChangeUsername r;
    r.username = username;
    r.changed = changed;
    return ToJson(r);
  };
  bool changed = false;
  std::string current;
  try {
    ApiReply reply = Change(
        account,
        [&](Account& a, SqlConnection& c) -> RuleResult {
          changed = false;
          current = a.username;
          if (NameRules::Problem(wanted) || wanted == a.username) return std::nullopt;
          if (accounts_.NameTaken(c, NameRules::Key(wanted), a.id))
            return Refusal{409, "name_taken", "the name \"" + wanted + "\" is taken"};
          a.username = wanted;
          changed = true;
          return std::nullopt;
        },
        [&](const Account& a) { return answer(a.username, changed); });
    if (reply.status == 200 && !changed) {
      if (const auto problem = NameRules::Problem(wanted)) reply.error = "bad_name";
    }
    if (reply.error == "name_taken") {
      nlohmann::json body = nlohmann::json::parse(reply.body);
      body["username"] = current;
      body["changed"] = false;
      reply.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return reply;
  } catch (const SqlError& e) {
    if (e.kind != SqlError::Kind::Unique) throw;
    ApiReply reply = ErrorReply(409, "name_taken", "the name \"" + wanted + "\" is taken");
    reply.account = account;
    return reply;
  }
}

ApiReply GameService::TierUpdate(std::int64_t account, const Form& form) const {
  std::string why;
  const auto tier = form.Int("target_tier", &why);
  const auto rating = tier ? form.Int("target_rating", &why) : std::nullopt;
  const auto ranking = rating ? form.Int("ranking", &why) : std::nullopt;
  const auto watched = ranking ? form.Int("watched_ad", &why) : std::nullopt;
  if (!watched) return BadForm(why);
  if (*ranking < 0 || *ranking >= StandingRules::places)
    return ErrorReply(400, "bad_ranking", "ranking must be a place from 0 to 9");
  if (*watched != 0 && *watched != 1) return ErrorReply(400, "bad_form", "watched_ad must be 0 or 1");
  YorlaAPI::UserTier target;
  target.tier = *tier;
  target.rating = *rating;
  StandingRules::Update update;
  ApiReply reply = Change(
      account,
      [&](Account& a, SqlConnection&) { return StandingRules::ApplyRace(a, *ranking, *watched == 1, target, &update); },
      [](const Account& a) { return ToJson(a.standing); });
  if (reply.status == 200 && update.targetMismatch) reply.error = "target_mismatch";
  return reply;
}

ApiReply GameService::TopHundred(std::int64_t account) const {
  YorlaAPI::Leaderboard board;
  bool found = false;
  const auto now = clock_.Now();
  db_.Read([&](SqlConnection& c) {
    board = {};
    const auto me = accounts_.Load(c, account, false);
    found = me.has_value();
    if (!found) return;
    for (const auto& row : leaderboard_.Top(c, 100)) {
      auto r = std::make_shared<YorlaAPI::LeaderboardRecord>();
      r->user = std::make_shared<YorlaAPI::User>();
      r->user->id = row.id;
      r->user->username = row.username;
      r->user->user_tier = std::make_shared<YorlaAPI::UserTier>(YorlaAPI::UserTier{row.tier, row.rating});
      r->tier = row.tier;
      r->rating = row.rating;
      r->rank = row.rank;
      board.top_100.push_back(std::move(r));
    }
    auto mine = std::make_shared<YorlaAPI::LeaderboardRecord>();
    mine->user = std::make_shared<YorlaAPI::User>(ToUser(*me, now));
    mine->tier = me->standing.tier;
    mine->rating = me->standing.rating;
    mine->rank = leaderboard_.RankOf(c, StandingScore(me->standing));
    board.current_user = std::move(mine);
  });
  if (!found) return ErrorReply(401, "no_account", UnknownAccount());
  return Ok(account, ToJson(board));
}

ApiReply GameService::ClaimTierReward(std::int64_t account, const Form& form) const {
  const auto name = form.Text("reward_type");
  if (!name) return BadForm("form field \"reward_type\" is missing");
  const auto tier = StandingRules::RewardTier(*name);
  if (!tier) return ErrorReply(400, "bad_tier", "reward_type names no tier");
  const std::string reward(ToLowerName(*tier));
  return Change(account, [&](Account& a, SqlConnection& c) -> RuleResult {
    if (auto refusal = StandingRules::CheckReward(a, *tier)) return refusal;
    if (c.QueryOne("SELECT reward FROM claimed_rewards WHERE account_id = ? AND reward = ?", {a.id, reward}))
      return Refusal{409, "reward_claimed", "the reward of " + reward + " was claimed before"};
    c.Exec("INSERT INTO claimed_rewards (account_id, reward) VALUES (?, ?)", {a.id, reward});
    StandingRules::GiveReward(a, *tier, clock_.Now());
    return std::nullopt;
  });
}

ApiReply GameService::ShopItems() const { return Ok(0, catalogue_.json()); }

ApiReply GameService::PurchaseItem(std::int64_t account, const Form& form) const {
  std::string why;
  const auto id = form.Int("id", &why);
  if (!id) return BadForm(why);
  if (*id == Catalogue::randomCharacterId) {
    return Change(account, [&](Account& a, SqlConnection&) -> RuleResult {
      if (a.state.pearl < Catalogue::randomCharacterPrice)
        return Refusal{409, "not_enough_pearl", "a random character costs 5 pearls"};
      a.state.pearl -= Catalogue::randomCharacterPrice;
      return std::nullopt;
    });
  }
  const CatalogueEntry* entry = catalogue_.Find(*id);
  if (!entry) return ErrorReply(404, "no_such_item", "the shop has no entry " + std::to_string(*id));
  const auto now = clock_.Now();
  return Change(account, [&](Account& a, SqlConnection& c) -> RuleResult {
    if (entry->item.paid_by == "ad") {
      const std::string today = DayOf(now);
      const auto row = c.QueryOne("SELECT day, count FROM ad_purchases WHERE account_id = ? AND item_id = ?",
                                  {a.id, std::int64_t{*id}});
      const std::int64_t taken = row && row->Text(0) == today ? row->Int(1) : 0;
      if (taken >= entry->dailyLimit)
        return Refusal{409, "ad_limit",
                       "entry " + std::to_string(*id) + " can be taken for an ad " + std::to_string(entry->dailyLimit) +
                           " times a day"};
      c.Exec(
          "INSERT INTO ad_purchases (account_id, item_id, day, count) VALUES (?, ?, ?, ?) "
          "ON CONFLICT (account_id, item_id) DO UPDATE SET day = excluded.day, count = excluded.count",
          {a.id, std::int64_t{*id}, today, taken + 1});
    }
    return Catalogue::Buy(a, *entry, now);
  });
}

ApiReply GameService::UseItem(std::int64_t account, const Form& form) const {
  std::string why;
  // Absent means not wanted, as on the device.
  const auto shield = form.Has("shield") ? form.Bool("shield", &why) : std::optional<bool>(false);
  const auto booster = form.Has("booster") ? form.Bool("booster", &why) : std::optional<bool>(false);
  if (!shield || !booster) return BadForm(why);
  return Change(account, [&](Account& a, SqlConnection&) -> RuleResult {
    if ((*shield && a.state.shield <= 0) || (*booster && a.state.booster <= 0))
      return Refusal{409, "no_item", "the item is not held"};
    if (*shield) a.state.shield -= 1;
    if (*booster) a.state.booster -= 1;
    return std::nullopt;
  });
}

ApiReply GameService::ClaimTutorialReward(std::int64_t account) const {
  return Change(account, [&](Account& a, SqlConnection&) -> RuleResult {
    if (a.state.done_tutorial) return Refusal{409, "tutorial_reward_claimed", "the tutorial reward was claimed before"};
    a.state.done_tutorial = true;
    const auto add = Catalogue::AddHeld;
    add(a.state.pearl, options_.tutorialPearls);
    add(a.state.shield, options_.tutorialShields);
    add(a.state.booster, options_.tutorialBoosters);
    return std::nullopt;
  });
}

}  // namespace gameserver
