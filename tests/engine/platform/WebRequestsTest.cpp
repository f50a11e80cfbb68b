/*
 * Checks the encoding of form fields and the fake web client that lets a test play the server. The
 * fake records requests and holds the answers, given one by one with Respond or by a responder
 * function, until Poll runs the callbacks. A test thereby decides in which order answers come and
 * what is still in flight.
 */
#include <gtest/gtest.h>

#include "engine/platform/FakeWebRequests.h"
#include "engine/platform/WebRequests.h"

namespace engine {
namespace {

TEST(WebForm, PercentEncodingKeepsOnlyUnreservedCharacters) {
  struct Case {
    std::string in, out;
  };
  // Encoding works byte by byte: the Korean syllable is three bytes in UTF-8 and gives three
  // escapes. The NUL case needs its explicit length, or the string would end before it.
  for (const Case& c : std::vector<Case>{
           {"Az09-._~", "Az09-._~"},
           {"a b", "a%20b"},
           {"&=+?#/%", "%26%3D%2B%3F%23%2F%25"},
           {"홍", "%ED%99%8D"},
           {std::string("\0\x7f", 2), "%00%7F"},
           {"", ""},
       })
    EXPECT_EQ(PercentEncode(c.in), c.out) << c.in;
}

TEST(WebForm, FieldsKeepTheirOrderAndAreEncodedOneByOne) {
  // Separators inside a name or value are escaped, so the bare & and = are the real ones. An empty
  // value keeps its "m=".
  EXPECT_EQ(EncodeForm({{"z", "1"}, {"a b", "x&y=z"}, {"m", ""}}), "z=1&a%20b=x%26y%3Dz&m=");
  EXPECT_EQ(EncodeForm({}), "");
}

TEST(FakeWeb, AnswersArriveOnlyAtPollInTheOrderGiven) {
  FakeWebRequests web;
  std::vector<std::string> got;
  web.Get("http://h/a", [&](const WebResponse& r) { got.push_back("a:" + r.body); });
  web.PostForm("http://h/b", {{"k", "v"}}, [&](const WebResponse& r) { got.push_back("b:" + r.error); });
  ASSERT_EQ(web.Requests().size(), 2u);
  EXPECT_EQ(web.Requests()[1].method, "POST");
  EXPECT_EQ(web.Requests()[1].fields, (FormFields{{"k", "v"}}));

  // Answered in reverse, to show that callbacks follow the order of the answers and not of the
  // requests.
  web.Respond(1, WebResponse::Failure("refused"));
  web.Respond(0, WebResponse::Http(200, "ok"));
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(web.InFlight(), 2);
  web.Poll();
  EXPECT_EQ(got, (std::vector<std::string>{"b:refused", "a:ok"}));
  EXPECT_EQ(web.InFlight(), 0);
  // Request 0 already has its answer; a second one throws.
  EXPECT_THROW(web.Respond(0, WebResponse::Http(200)), std::logic_error);
}

TEST(FakeWeb, ARequestMadeInsideACallbackIsAnsweredByALaterPoll) {
  FakeWebRequests web;
  web.SetResponder([](const FakeWebRequests::Request& r) -> std::optional<WebResponse> {
    // No answer leaves the request open.
    if (r.url == "http://h/hang") return std::nullopt;
    return WebResponse::Http(200, r.url);
  });
  int second = 0;
  web.Get("http://h/first",
          [&](const WebResponse&) { web.Get("http://h/second", [&](const WebResponse&) { ++second; }); });
  web.Get("http://h/hang", nullptr);
  web.Poll();
  EXPECT_EQ(second, 0);
  EXPECT_EQ(web.InFlight(), 2);  // "second" waits for the next Poll, "hang" forever
  web.Poll();
  EXPECT_EQ(second, 1);
  // Indexes count requests as they were made: "first" is 0, "hang" 1 and "second" 2.
  EXPECT_EQ(web.Open(), (std::vector<size_t>{1}));
}

}  // namespace
}  // namespace engine
