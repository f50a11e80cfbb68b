/*
 * Checks how a new API address is stored: one or two trailing slashes are cut, and an address with
 * nothing left is refused with a logged warning while the previous one stays.
 */
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "game/server/ApiConstants.h"

namespace {
using YorlaAPI::ApiConstants;

class ApiHost : public testing::Test {
 protected:
  // The host is static and outlives a test, so the default is put back for the next one.
  void TearDown() override { ApiConstants::SetApiHost(ApiConstants::defaultApiHost); }
};

TEST_F(ApiHost, DefaultThenSetWithoutTrailingSlash) {
  EXPECT_EQ(ApiConstants::ApiHost(), "http://127.0.0.1:8080");
  ApiConstants::SetApiHost("http://game.example:9000/");
  EXPECT_EQ(ApiConstants::ApiHost(), "http://game.example:9000");
  ApiConstants::SetApiHost("https://api.example//");
  EXPECT_EQ(ApiConstants::ApiHost(), "https://api.example");
}

TEST_F(ApiHost, EmptyAddressIsRefusedAndKept) {
  ApiConstants::SetApiHost("http://a:1");
  engine::CaptureSink log;
  ApiConstants::SetApiHost("/");
  ApiConstants::SetApiHost("");
  EXPECT_EQ(ApiConstants::ApiHost(), "http://a:1");
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0].level, engine::LogLevel::Warning);
}

}  // namespace
