// The address parser row by row, grouped by the rule each row pins: what an
// address text gives (its href, or why it gives none), and, for every address
// that parses, that its href parses back to the very same TUrl.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Url/Url.h"

namespace vellumark {
namespace {

using namespace std::literals;

// What a row expects when the text gives no TUrl; any other expectation is
// the href.
constexpr std::string_view kInvalid = "invalid";
constexpr std::string_view kOther = "other scheme";

struct TCase {
  std::string_view input;
  std::string_view expected;
  std::string_view base = {};  // an href; empty: no base
};

#ifdef _WIN32
constexpr bool kIdnToAscii = true;
#else
constexpr bool kIdnToAscii = false;
#endif

// The expectation for a row where the platforms' IDNA differ.
constexpr std::string_view ByPlatform(std::string_view icu, std::string_view idnToAscii) {
  return kIdnToAscii ? idnToAscii : icu;
}

constexpr std::string_view kPage = "http://example.com/dir/page.html?x#y";
constexpr std::string_view kSignedIn = "https://u:p@h:8443/a/b";

const std::vector<TCase>& Cases() {
  static const std::vector<TCase> cases = {
      // Around and inside the text: C0 controls and spaces trimmed, tab and
      // newlines dropped anywhere, "\" as "/", the scheme in any case.
      {" \t\x01http://example.com/ \x1f", "http://example.com/"},
      {"ht\ttp://exa\nmple.com/p\ra th", "http://example.com/pa%20th"},
      {"http:\\\\example.com\\a\\b", "http://example.com/a/b"},
      {"HtTpS://EXAMPLE.com:443/", "https://example.com/"},
      {"http:example.com", "http://example.com/"},
      {"http:////example.com/", "http://example.com/"},
      {"http://example.com/a\x01" "b\x7f", "http://example.com/a%01b%7F"},

      // Userinfo: kept encoded, the last "@" ends it, an empty one vanishes.
      {"http://user:pa ss@host/", "http://user:pa%20ss@host/"},
      {"http://a@b:c:d@host/", "http://a%40b:c%3Ad@host/"},
      {"http://ü:日@host/", "http://%C3%BC:%E6%97%A5@host/"},
      {"http://@host/", "http://host/"},
      {"http://:@host/", "http://host/"},
      {"http://user:@host", "http://user@host/"},
      {"http://:pw@host", "http://:pw@host/"},
      {"http://user@/", kInvalid},
      {"http://user@:80/", kInvalid},

      // Domains: percent-decoded, lower case, IDNA when not plain ASCII.
      {"http://EXAMPLE.COM./", "http://example.com./"},
      {"http://ex%41mple.com/", "http://example.com/"},
      {"http://a..b/", "http://a..b/"},
      {"http://-a-.b--c/", "http://-a-.b--c/"},
      {"http://日本語.jp/", "http://xn--wgv71a119e.jp/"},
      {"http://%E6%97%A5%E6%9C%AC%E8%AA%9E.jp/", "http://xn--wgv71a119e.jp/"},
      {"http://ＥＸＡＭＰＬＥ．ｃｏｍ/", "http://example.com/"},
      {"http://XN--WGV71A119E.jp/", "http://xn--wgv71a119e.jp/"},
      // Where Windows' IdnToAscii (as Wine has it) applies other UTS #46
      // options than ICU with the URL Standard's: it takes "xn--" labels
      // without decoding them, maps "ß" and the joiners as IDNA2003 did, checks
      // no bidi rule, but checks hyphens.
      {"http://xn--/", ByPlatform(kInvalid, "http://xn--/")},
      {"http://xn--a.com/", ByPlatform(kInvalid, "http://xn--a.com/")},  // "a" is no Punycode
      {"http://faß.de/", ByPlatform("http://xn--fa-hia.de/", "http://fass.de/")},
      {"http://a\u200Cb.com/", ByPlatform(kInvalid, "http://ab.com/")},  // a joiner with no virama before it
      {"http://0א.com/", ByPlatform(kInvalid, "http://xn--0-0hc.com/")},  // right to left, but starts with a digit
      {"http://ab--日本.jp/", ByPlatform("http://xn--ab---j79hm9d.jp/", kInvalid)},
      // Forbidden code points, as written, percent-encoded or after IDNA.
      {"http://a b/", kInvalid},
      {"http://a<b/", kInvalid},
      {"http://a>b/", kInvalid},
      {"http://a^b/", kInvalid},
      {"http://a|b/", kInvalid},
      {"http://a%b/", kInvalid},
      {"http://%zz/", kInvalid},
      {"http://a%25b/", kInvalid},
      {"http://a%2Fb/", kInvalid},
      {"http://a%00b/", kInvalid},
      {"http://a\0b/"sv, kInvalid},
      {"http://a\x1f" "b/", kInvalid},
      {"http://a%7Fb/", kInvalid},
      {"http://％４１.com/", kInvalid},
      {"http://%C2%AD/", kInvalid},  // a soft hyphen: mapped to nothing
      {"http://%ff/", kInvalid},

      // IPv4: number forms become dotted decimal; a host whose last label is a
      // number must be a valid address.
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://0177.0.0.1/", "http://127.0.0.1/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://%30x7F.0X0.0x0.0x1/", "http://127.0.0.1/"},
      {"http://1.2.3.4./", "http://1.2.3.4/"},
      {"http://0x/", "http://0.0.0.0/"},
      {"http://1.2.65535/", "http://1.2.255.255/"},
      {"http://4294967295/", "http://255.255.255.255/"},
      {"http://４２./", "http://0.0.0.42/"},
      {"http://1.2.3.4x/", "http://1.2.3.4x/"},
      {"http://0x1g/", "http://0x1g/"},
      {"http://1.2.3.4.5/", kInvalid},
      {"http://0x100000000/", kInvalid},
      {"http://4294967296/", kInvalid},
      {"http://99999999999999999999/", kInvalid},
      {"http://1.2.3.09/", kInvalid},
      {"http://256.0.0.1/", kInvalid},
      {"http://1.2.65536/", kInvalid},
      {"http://1..2/", kInvalid},
      {"http://foo.09/", kInvalid},

      // IPv6: parsed, then written in the compressed form.
      {"http://[2001:DB8:0:0:0:0:0:1]/", "http://[2001:db8::1]/"},
      {"http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
      {"http://[0:0:0:0:0:0:0:0]:8080/", "http://[::]:8080/"},
      {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
      {"http://[1:0:0:2:0:0:3:4]/", "http://[1::2:0:0:3:4]/"},
      {"http://[1:0:2:3:4:5:6:7]/", "http://[1:0:2:3:4:5:6:7]/"},
      {"http://[0001:0002::]/", "http://[1:2::]/"},
      {"http://[::1/", kInvalid},
      {"http://[]/", kInvalid},
      {"http://[1:2:3:4:5:6:7:8:9]/", kInvalid},
      {"http://[1:2:3:4:5:6:7]/", kInvalid},
      {"http://[::1::]/", kInvalid},
      {"http://[:1]/", kInvalid},
      {"http://[1:]/", kInvalid},
      {"http://[12345::]/", kInvalid},
      {"http://[g::]/", kInvalid},
      {"http://[::%31]/", kInvalid},
      {"http://[::1]x/", kInvalid},
      {"http://[::1.2.3]/", kInvalid},
      {"http://[::1.2.3.4.5]/", kInvalid},
      {"http://[::01.2.3.4]/", kInvalid},
      {"http://[::1.2.3.256]/", kInvalid},
      {"http://[1:2:3:4:5:6:7:1.2.3.4]/", kInvalid},

      // Ports: the default dropped, empty and leading zeros fine.
      {"http://h:80/", "http://h/"},
      {"https://h:443/", "https://h/"},
      {"https://h:80/", "https://h:80/"},
      {"http://h:/", "http://h/"},
      {"http://h:0008080/", "http://h:8080/"},
      {"http://h:00000000000000000080/", "http://h/"},
      {"http://h:65535", "http://h:65535/"},
      {"http://h:0/", "http://h:0/"},
      {"http://h:65536/", kInvalid},
      {"http://h:99999999999999999999/", kInvalid},
      {"http://h:8a/", kInvalid},
      {"http://h: 80/", kInvalid},
      {"http://h:-1/", kInvalid},
      {"http://:80/", kInvalid},
      {"http:///", kInvalid},
      {"http://?q", kInvalid},

      // Paths: dot segments in any spelling, the path set, "%" left alone.
      {"http://h/a/./b/../c", "http://h/a/c"},
      {"http://h/a/%2e/b/%2E%2e/c", "http://h/a/c"},
      {"http://h/a/.%2E", "http://h/"},
      {"http://h/a/b/..", "http://h/a/"},
      {"http://h/../../x", "http://h/x"},
      {"http://h/a/.?q", "http://h/a/?q"},
      {"http://h/a/..b/.c/%2e%2f", "http://h/a/..b/.c/%2e%2f"},
      {"http://h/C:/../x", "http://h/x"},
      {"http://h/ \"<>`{}^|'?q", "http://h/%20%22%3C%3E%60%7B%7D%5E|'?q"},
      {"http://h/%41%zz%?%zz%#%zz%", "http://h/%41%zz%?%zz%#%zz%"},
      {"http://h/日本?q=語#表", "http://h/%E6%97%A5%E6%9C%AC?q=%E8%AA%9E#%E8%A1%A8"},
      // Query and fragment: their own sets ("'" only in the query).
      {"http://h/?a b\"'<>`{}^|#f", "http://h/?a%20b%22%27%3C%3E`{}^|#f"},
      {"http://h/#a b\"'<>`{}^|#", "http://h/#a%20b%22'%3C%3E%60{}^|#"},
      {"http://h/a?b?c#d#e", "http://h/a?b?c#d#e"},
      // No path is the path "/".
      {"http://h?q", "http://h/?q"},
      {"http://h#f", "http://h/#f"},
      {"http://h", "http://h/"},

      // Other schemes, and texts that are no address.
      {"ftp://h/", kOther},
      {"javascript:alert(1)", kOther},
      {"mailto:a@b.c", kOther},
      {"file:///etc/passwd", kOther},
      {"Web+X://h/", kOther},
      {"", kInvalid},
      {"//h/x", kInvalid},
      {"h/x", kInvalid},
      {"1http://h/", kInvalid},
      {"http//h/", kInvalid},
      // Malformed UTF-8: a stray byte, overlong, surrogate, cut off, past U+10FFFF.
      {"http://h/\xff", kInvalid},
      {"http://h/\xc0\xaf", kInvalid},
      {"http://h/\xe0\x80\xaf", kInvalid},
      {"http://h/\xf0\x80\x80\xaf", kInvalid},
      {"http://h/\xed\xa0\x80", kInvalid},
      {"http://h/\xe6\x97", kInvalid},
      {"http://h/\xf4\x90\x80\x80", kInvalid},
      {"http://\xe6/", kInvalid},

      // Redirect targets against the address that was answered.
      {"b.html", "http://example.com/dir/b.html", kPage},
      {"../x", "http://example.com/x", kPage},
      {"../../../x", "http://example.com/x", kPage},
      {".", "http://example.com/dir/", kPage},
      {"?page=2", "http://example.com/dir/page.html?page=2", kPage},
      {"#frag", "http://example.com/dir/page.html?x#frag", kPage},
      {"", "http://example.com/dir/page.html?x", kPage},
      {" \t ", "http://example.com/dir/page.html?x", kPage},
      {"/abs", "http://example.com/abs", kPage},
      {"//other/x", "http://other/x", kPage},
      {"\\\\other\\x", "http://other/x", kPage},
      {"https://secure:8443/a", "https://secure:8443/a", kPage},
      {"http://other", "http://other/", kPage},
      {"HTTP:foo", "http://example.com/dir/foo", kPage},  // same scheme: relative
      {"http:/abs", "http://example.com/abs", kPage},
      {"https:foo", "https://foo/", kPage},  // another scheme: absolute
      {"http://", kInvalid, kPage},
      {"ftp:x", kOther, kPage},
      {"javascript:void(0)", kOther, kPage},
      {"c", "https://u:p@h:8443/a/c", kSignedIn},
      {"?q", "https://u:p@h:8443/a/b?q", kSignedIn},
      {"//x/", "https://x/", kSignedIn},
  };
  return cases;
}

std::string Shown(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
      constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    } else {
      shown += c;
    }
  }
  return shown;
}

TEST(Url, ParsesAndSerialisesAsTheUrlStandardDoes) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE("input \"" + Shown(c.input) + "\" base \"" + std::string(c.base) + "\"");
    std::optional<TUrl> base;
    if (!c.base.empty()) {
      base = ParseUrl(c.base);
      ASSERT_TRUE(base);
    }
    TUrlFailure failure = TUrlFailure::None;
    const auto url = ParseUrl(c.input, base ? &*base : nullptr, &failure);
    if (c.expected == kInvalid || c.expected == kOther) {
      EXPECT_FALSE(url) << url->Serialize();
      EXPECT_EQ(failure, c.expected == kOther ? TUrlFailure::OtherScheme : TUrlFailure::Invalid);
      continue;
    }
    ASSERT_TRUE(url);
    EXPECT_EQ(failure, TUrlFailure::None);
    EXPECT_EQ(url->Serialize(), c.expected);
    EXPECT_EQ(ParseUrl(url->Serialize()), url);
  }
}

// The parts the request, the Host line and the connection are made of: no
// userinfo, no fragment, brackets only around IPv6, the port only when it is
// not the scheme's default.
TEST(Url, RequestTargetHostAndPortAndHostKind) {
  struct TPartsCase {
    std::string_view input;
    std::string_view requestTarget;
    std::string_view hostAndPort;
    THostKind kind;
    std::uint16_t effectivePort;
  };
  const TPartsCase cases[] = {
      {"http://u:p@Example.com:8080/a b?c d#e", "/a%20b?c%20d", "example.com:8080", THostKind::Domain, 8080},
      {"https://u@日本語.jp?#f", "/?", "xn--wgv71a119e.jp", THostKind::Domain, 443},
      {"http://0x7f.1:80#f", "/", "127.0.0.1", THostKind::IPv4, 80},
      {"https://[::1]/x?", "/x?", "[::1]", THostKind::IPv6, 443},
      {"https://[::1]:80", "/", "[::1]:80", THostKind::IPv6, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto url = ParseUrl(c.input);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->RequestTarget(), c.requestTarget);
    EXPECT_EQ(url->HostAndPort(), c.hostAndPort);
    EXPECT_EQ(url->hostKind, c.kind);
    EXPECT_EQ(url->EffectivePort(), c.effectivePort);
  }
}

}  // namespace
}  // namespace vellumark
