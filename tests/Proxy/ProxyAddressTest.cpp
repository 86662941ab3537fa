// Proxy addresses as curl reads them, one row each: how the proxy is shown
// (never with its password), its decoded sign-in, or why the text is none.
#include <gtest/gtest.h>

#include <string_view>

#include "Proxy/ProxyAddress.h"

namespace vellumark {
namespace {

constexpr std::string_view kInvalid = "invalid";
constexpr std::string_view kOther = "other scheme";

TEST(ProxyAddress, ShownSignInOrFailure) {
  struct TCase {
    std::string_view text;
    std::string_view shown;  // or kInvalid, kOther
    std::string_view username = {};
    std::string_view password = {};
  };
  const TCase cases[] = {
      // No scheme means http; no port means 1080; a written 80 stays.
      {"proxy:3128", "proxy:3128"},
      {"proxy", "proxy:1080"},
      {"  http://proxy:80  ", "proxy:80"},
      {"proxy:080", "proxy:80"},
      {"HTTP://Proxy.Example:8080/any/path?q#f", "proxy.example:8080"},
      // Hosts canonical as in page addresses.
      {"[::1]:3128", "[::1]:3128"},
      {"http://[0:0::1]", "[::1]:1080"},
      {"0x7f.1:8080", "127.0.0.1:8080"},
      {"日本語.jp:8080", "xn--wgv71a119e.jp:8080"},
      // Sign-in: percent-decoded, never shown.
      {"http://user:pa%40ss@proxy:3128/", "proxy:3128", "user", "pa@ss"},
      {"user:secret@proxy", "proxy:1080", "user", "secret"},
      {"http://us%20er:@[::1]", "[::1]:1080", "us er"},
      // Schemes the program cannot speak to a proxy.
      {"https://proxy:3128", kOther},
      {"socks5://proxy:1080", kOther},
      // Not an address.
      {"", kInvalid},
      {"http://", kInvalid},
      {"proxy:99999", kInvalid},
      {"[::1", kInvalid},
      {"a b:80", kInvalid},
      {"http:proxy:8080", kInvalid},
      {"proxy\xff:80", kInvalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TUrlFailure failure = TUrlFailure::None;
    const auto proxy = ParseProxyAddress(c.text, &failure);
    if (c.shown == kInvalid || c.shown == kOther) {
      EXPECT_FALSE(proxy);
      EXPECT_EQ(failure, c.shown == kInvalid ? TUrlFailure::Invalid : TUrlFailure::OtherScheme);
      continue;
    }
    ASSERT_TRUE(proxy);
    EXPECT_EQ(failure, TUrlFailure::None);
    EXPECT_EQ(proxy->Shown(), c.shown);
    EXPECT_EQ(proxy->username, c.username);
    EXPECT_EQ(proxy->password, c.password);
  }
}

}  // namespace
}  // namespace vellumark
