// Addresses as people paste them and redirect targets as servers send them,
// through the whole fetch and a loopback server: the bytes of the last
// request, and the URL, Host and Page of the record (as typed).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Common/Codepage.h"
#include "Links/PageFetcher.h"
#include "support/LoopbackServer.h"

namespace vellumark {
namespace {

using loopback::HttpResponseText;
using loopback::TScript;

// The first request of a redirect row; the location column answers it.
const std::string kOld = "http://127.0.0.1/dir/old";
// In the location column: a redirect without any Location header.
const std::string kNoLocation = "(none)";

struct TCase {
  std::string typed;        // UTF-8 here: typed as Shift_JIS, or given as UTF-8 (cli)
  bool cli;                 // fetched as vellumark-cli's UTF-8 input
  std::string location;     // the answer to the first request redirects here; empty: no redirect
  std::string requestLine;  // of the last request; empty: nothing is sent
  std::string hostLine;     // of the last request
  std::string host;         // Host shown (UTF-8 here)
  std::string page;         // Page shown (UTF-8 here)
  std::string error;        // the start of Error; empty: none
};

// "127.0.0.1" and "localhost" (in any spelling) reach the server.
const std::vector<TCase>& Cases() {
  static const std::vector<TCase> cases = {
      // Plain ASCII: as written.
      {"http://127.0.0.1/dir/page.html?a=1&b=%41~", false, "", "GET /dir/page.html?a=1&b=%41~", "127.0.0.1",
       "127.0.0.1", "/dir/page.html?a=1&b=%41~", ""},
      {"http://127.0.0.1", false, "", "GET /", "127.0.0.1", "127.0.0.1", "/", ""},
      {"HTTP://LocalHost:080/A/", false, "", "GET /A/", "localhost", "LocalHost:080", "/A/", ""},
      // Japanese path and query, half-width kana, characters code page 932
      // lacks (cli input), the space.
      {"http://127.0.0.1/wiki/日本?q=語", false, "", "GET /wiki/%E6%97%A5%E6%9C%AC?q=%E8%AA%9E", "127.0.0.1",
       "127.0.0.1", "/wiki/日本?q=語", ""},
      {"http://127.0.0.1/ｶﾅ/表", false, "", "GET /%EF%BD%B6%EF%BE%85/%E8%A1%A8", "127.0.0.1", "127.0.0.1",
       "/ｶﾅ/表", ""},
      {"http://127.0.0.1/Café/😀?ß", true, "", "GET /Caf%C3%A9/%F0%9F%98%80?%C3%9F", "127.0.0.1", "127.0.0.1",
       "/Caf&#233;/&#128512;?&#223;", ""},
      {"http://127.0.0.1/a b", false, "", "GET /a%20b", "127.0.0.1", "127.0.0.1", "/a b", ""},
      // Blanks around, tab inside, backslashes, fragments, a query or a
      // fragment right after the host.
      {" \thttp://127.0.0.1/trailing \t ", false, "", "GET /trailing", "127.0.0.1", "127.0.0.1", "/trailing",
       ""},
      {"http://127.0.0.1/a\tb", false, "", "GET /ab", "127.0.0.1", "127.0.0.1", "/a\tb", ""},
      {"http://127.0.0.1/a\\b\\c", false, "", "GET /a/b/c", "127.0.0.1", "127.0.0.1", "/a\\b\\c", ""},
      {"http://127.0.0.1/page?x=1#section", false, "", "GET /page?x=1", "127.0.0.1", "127.0.0.1",
       "/page?x=1#section", ""},
      {"http://127.0.0.1#top/x", false, "", "GET /", "127.0.0.1", "127.0.0.1#top", "/x", ""},
      {"http://127.0.0.1?q=1", false, "", "GET /?q=1", "127.0.0.1", "127.0.0.1?q=1", "/", ""},
      // Dot segments; what the path and query sets encode.
      {"http://127.0.0.1/a/./b/../c/%2e%2E/d", false, "", "GET /a/d", "127.0.0.1", "127.0.0.1",
       "/a/./b/../c/%2e%2E/d", ""},
      {"http://127.0.0.1/q\"<>{}`?a'\"<>`", false, "", "GET /q%22%3C%3E%7B%7D%60?a%27%22%3C%3E`", "127.0.0.1",
       "127.0.0.1", "/q\"<>{}`?a'\"<>`", ""},
      // Userinfo is never sent; IPv4 number forms are the address itself.
      {"http://user:p%40ss@127.0.0.1/p", false, "", "GET /p", "127.0.0.1", "user:p%40ss@127.0.0.1", "/p", ""},
      {"http://0x7F.1/x", false, "", "GET /x", "127.0.0.1", "0x7F.1", "/x", ""},
      {"http://0177.0.0.1/", false, "", "GET /", "127.0.0.1", "0177.0.0.1", "/", ""},
      {"http://2130706433/", false, "", "GET /", "127.0.0.1", "2130706433", "/", ""},
      // A host name through IDNA: full-width letters map to ASCII.
      {"http://ｌｏｃａｌｈｏｓｔ/日本", false, "", "GET /%E6%97%A5%E6%9C%AC", "localhost", "ｌｏｃａｌｈｏｓｔ",
       "/日本", ""},
      // Refused addresses send nothing.
      {"http://日本 語.jp/", false, "", "", "", "日本 語.jp", "/", "[日本 語.jp] IS INVALID ADDRSS."},
      {"http://1.2.3.4.5/", false, "", "", "", "1.2.3.4.5", "/", "[1.2.3.4.5] IS INVALID ADDRSS."},
      {"http://127.0.0.1:65536/", false, "", "", "", "127.0.0.1:65536", "/", "[127.0.0.1:65536] IS INVALID"},
      {"http://[::1/", false, "", "", "", "[::1", "/", "[[::1] IS INVALID ADDRSS."},
      {"http://%zz/", false, "", "", "", "%zz", "/", "[%zz] IS INVALID ADDRSS."},
      {"ftp://127.0.0.1/", false, "", "", "", "", "", ""},

      // Redirect targets, resolved against the address answered. URL keeps
      // the first address on a relative one.
      {kOld, false, "b.html", "GET /dir/b.html", "127.0.0.1", "127.0.0.1", "b.html", ""},
      {kOld, false, "../x?y=1", "GET /x?y=1", "127.0.0.1", "127.0.0.1", "../x?y=1", ""},
      {kOld, false, "?page=2", "GET /dir/old?page=2", "127.0.0.1", "127.0.0.1", "?page=2", ""},
      {kOld, false, "//localhost/x#f", "GET /x", "localhost", "127.0.0.1", "//localhost/x#f", ""},
      {kOld, false, "/新\x7f#frag", "GET /%E6%96%B0%7F", "127.0.0.1", "127.0.0.1", "/新\x7f#frag", ""},
      {kOld, false, "http://ｌｏｃａｌｈｏｓｔ/新", "GET /%E6%96%B0", "localhost", "ｌｏｃａｌｈｏｓｔ", "/新", ""},
      {kOld, false, "HTTP://LOCALHOST:80/up", "GET /up", "localhost", "LOCALHOST:80", "/up", ""},
      // Targets that lead nowhere end the fetch: Host and Page describe the
      // redirect response, an absolute target is in URL.
      {kOld, false, kNoLocation, "GET /dir/old", "127.0.0.1", "127.0.0.1", "/dir/old", "the redirect names no"},
      {kOld, false, "ftp://127.0.0.1/x", "GET /dir/old", "127.0.0.1", "127.0.0.1", "/dir/old",
       "the redirect leads to an address that is not http"},
      {kOld, false, "javascript:alert(1)", "GET /dir/old", "127.0.0.1", "127.0.0.1", "/dir/old",
       "the redirect leads to an address that is not http"},
      {kOld, false, "http://[::1/", "GET /dir/old", "127.0.0.1", "127.0.0.1", "/dir/old",
       "the redirect leads to no valid"},
  };
  return cases;
}

TEST(PastedAddressFetch, SendsWhatABrowserSendsAndShowsWhatWasTyped) {
  TSocketLibrary library;
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.typed + " -> " + c.location);
    const bool redirects = !c.location.empty();
    TScript first = c.location == kNoLocation
                        ? loopback::Respond(HttpResponseText("HTTP/1.1 302 Found", {{"Content-Type", "text/html"}}, ""))
                        : loopback::Redirect(301, c.location);
    loopback::TLoopbackServer server(std::map<std::string, TScript>{{"/dir/old", first}});
    THttpOptions options;
    options.port = server.Port();
    TPageFetcher fetcher(options);
    TPageInfo info;
    if (c.cli) {
      fetcher.FetchUtf8PageInfo(c.typed, info);
    } else {
      fetcher.FetchPageInfo(Utf8ToSjis(c.typed), info);
    }

    const bool followed = redirects && c.requestLine != "GET /dir/old";
    const std::size_t requests = c.requestLine.empty() ? 0 : followed ? 2 : 1;
    EXPECT_TRUE(server.WaitForFinished(requests));
    const auto connections = server.Connections();
    ASSERT_EQ(connections.size(), requests);
    if (requests > 0) {
      EXPECT_TRUE(connections.back().received.starts_with(c.requestLine + " HTTP/1.1\r\nHost: " + c.hostLine + "\r\n"))
          << connections.back().received;
    }
    // What the record shows: typed text in Shift_JIS, server bytes as
    // they came, cli input with its "&#NNNN;" references.
    const auto shown = [&](const std::string& utf8, bool fromServer) {
      return fromServer ? utf8 : Utf8ToSjis(utf8, TMissingChar::CharacterReference);
    };
    const bool absoluteTarget = redirects && c.location.size() > 4 && (c.location[0] == 'h' || c.location[0] == 'H');
    EXPECT_EQ(info.URL, absoluteTarget ? c.location : shown(c.typed, false));
    EXPECT_EQ(info.Host, shown(c.host, absoluteTarget));
    EXPECT_EQ(info.Page, shown(c.page, redirects));
    if (c.error.empty()) {
      EXPECT_EQ(info.Error, "");
    } else {
      EXPECT_TRUE(info.Error.starts_with(shown(c.error, false))) << info.Error;
    }
  }
}

}  // namespace
}  // namespace vellumark
