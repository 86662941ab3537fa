// Fetching pages from a loopback server: the request text, redirects, status
// oddities, failures, the receive sink's stop rules and record reuse.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Links/PageFetcher.h"
#include "support/LoopbackServer.h"

namespace vellumark {
namespace {

using namespace std::string_literals;
using loopback::HttpResponseText;
using loopback::Redirect;
using loopback::Respond;
using loopback::TLoopbackServer;
using loopback::TScript;


using loopback::OptionsFor;

std::string Page(const std::string& title, const std::string& extraHead = "") {
  return HttpResponseText("HTTP/1.1 200 OK", {{"Content-Type", "text/html; charset=Shift_JIS"}},
                          "<html><head><title>" + title + "</title>" + extraHead +
                              "</head>\r\n<body>\r\n<p>text</p></body></html>");
}

class FetchTest : public ::testing::Test {
 protected:
  TSocketLibrary library_;
};

TEST_F(FetchTest, PlainPageFillsEveryField) {
  TLoopbackServer server(std::map<std::string, TScript>{
      {"/dir/index.html",
       Respond(Page("A page", "<meta name=\"description\" content=\"About it.\">"))}});
  TPageFetcher fetcher(OptionsFor(server));
  TPageInfo info;
  fetcher.FetchPageInfo("http://127.0.0.1/dir/index.html", info);

  EXPECT_EQ(info.URL, "http://127.0.0.1/dir/index.html");
  EXPECT_EQ(info.Host, "127.0.0.1");
  EXPECT_EQ(info.Page, "/dir/index.html");
  EXPECT_EQ(info.Status, "HTTP/1.1 200 OK");
  EXPECT_EQ(info.StatusCode, 200);
  EXPECT_EQ(info.ContentType, "text/html");
  EXPECT_EQ(info.Charset, "Shift_JIS");
  EXPECT_EQ(info.Title, "A page");
  EXPECT_EQ(info.Description, "About it.");

  ASSERT_EQ(server.Connections().size(), 1u);
  EXPECT_TRUE(server.Connections()[0].received.starts_with("GET /dir/index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  EXPECT_TRUE(fetcher.ResponseBuffer().empty()) << "nothing is kept between fetches";
}

TEST_F(FetchTest, HttpsAddressIsNeverRequestedInPlainText) {
  // A server that answers in plain HTTP whatever comes: the fetch wants a
  // TLS handshake, gets none, and sends no request.
  TLoopbackServer server(TScript().ReadBytes(5).Send(Page("Plain")));
  TPageFetcher fetcher(OptionsFor(server));
  TPageInfo info;
  const std::string address = "https://127.0.0.1:" + std::to_string(server.Port()) + "/s";
  fetcher.FetchPageInfo(address, info);
  EXPECT_EQ(info.URL, address);
  EXPECT_EQ(info.Title, "");
  EXPECT_EQ(info.StatusCode, 0);
  EXPECT_TRUE(info.Error.starts_with("[127.0.0.1] ")) << info.Error;
  ASSERT_TRUE(server.WaitForFinished(1));
  EXPECT_EQ(server.Connections()[0].received.find("GET"), std::string::npos);
}

TEST_F(FetchTest, AddressThatIsNoHttpAddressIsNotFetched) {
  TLoopbackServer server(std::map<std::string, TScript>{{"/", Respond(Page("x"))}});
  TPageFetcher fetcher(OptionsFor(server));
  for (const char* address : {"ftp://127.0.0.1/", "127.0.0.1/", "//127.0.0.1/", ""}) {
    TPageInfo info;
    fetcher.FetchPageInfo(address, info);
    EXPECT_EQ(info.URL, address);
    EXPECT_EQ(info.Host, "");
    EXPECT_EQ(info.Page, "");
    EXPECT_EQ(info.StatusCode, 0);
    EXPECT_EQ(info.Error, "");
  }
  EXPECT_TRUE(server.Connections().empty());
}

TEST_F(FetchTest, ReusedRecordIsEmptiedFirst) {
  TLoopbackServer server(std::map<std::string, TScript>{
      {"/", Respond(Page("Full", "<meta name=description content=d>"))}});
  TPageFetcher fetcher(OptionsFor(server));
  TPageInfo info;
  fetcher.FetchPageInfo("http://127.0.0.1/", info);
  ASSERT_EQ(info.Title, "Full");

  fetcher.FetchPageInfo("mailto:someone", info);
  EXPECT_EQ(info.URL, "mailto:someone");
  for (const std::string* field : {&info.Host, &info.Page, &info.Status, &info.ContentType,
                                   &info.Charset, &info.Title, &info.Description}) {
    EXPECT_EQ(*field, "");
  }
  EXPECT_EQ(info.StatusCode, 0);

  // A non-200 page after a 200 one: the page fields stay empty.
  fetcher.FetchPageInfo("http://127.0.0.1/", info);
  fetcher.FetchPageInfo("http://127.0.0.1/missing", info);
  EXPECT_EQ(info.StatusCode, 404);
  EXPECT_EQ(info.Status, "HTTP/1.1 404 Not");
  EXPECT_EQ(info.Title, "") << "the 404 page has a title, but only a 200 page is read";
  EXPECT_EQ(info.ContentType, "");

  // Fetching the record's own URL again: the address lives inside the record
  // that is emptied first.
  fetcher.FetchPageInfo(info.URL, info);
  EXPECT_EQ(info.URL, "http://127.0.0.1/missing");
  EXPECT_EQ(info.Page, "/missing");
  EXPECT_EQ(info.StatusCode, 404);
}

TEST_F(FetchTest, RelativeAndAbsoluteRedirects) {
  TLoopbackServer server(std::map<std::string, TScript>{
      {"/old", Redirect(302, "/new?x=1")},
      {"/new?x=1", Redirect(301, "http://127.0.0.1/final")},
      {"/final", Respond(Page("Final"))}});
  TPageFetcher fetcher(OptionsFor(server));
  TPageInfo info;
  fetcher.FetchPageInfo("http://127.0.0.1/old", info);

  EXPECT_EQ(info.URL, "http://127.0.0.1/final") << "only an absolute target replaces URL";
  EXPECT_EQ(info.Host, "127.0.0.1");
  EXPECT_EQ(info.Page, "/final");
  EXPECT_EQ(info.StatusCode, 200);
  EXPECT_EQ(info.Title, "Final");
  const auto connections = server.Connections();
  ASSERT_EQ(connections.size(), 3u);
  EXPECT_EQ(connections[1].path, "/new?x=1");

  TPageInfo relative;
  TLoopbackServer second(std::map<std::string, TScript>{{"/a", Redirect(302, "/b")},
                                                        {"/b", Respond(Page("B"))}});
  TPageFetcher other(OptionsFor(second));
  other.FetchPageInfo("http://127.0.0.1/a", relative);
  EXPECT_EQ(relative.URL, "http://127.0.0.1/a") << "a relative target keeps the first address";
  EXPECT_EQ(relative.Page, "/b");
  EXPECT_EQ(relative.Title, "B");
}

TEST_F(FetchTest, EndlessRedirectsMakeExactlyTenRequests) {
  TLoopbackServer server(std::map<std::string, TScript>{{"/loop", Redirect(302, "/loop")}});
  TPageFetcher fetcher(OptionsFor(server));
  TPageInfo info;
  fetcher.FetchPageInfo("http://127.0.0.1/loop", info);
  EXPECT_EQ(server.Connections().size(), static_cast<std::size_t>(MaxRequestsPerAddress));
  EXPECT_EQ(info.Status, "HTTP/1.1 302 Found");
  EXPECT_EQ(info.StatusCode, 302);
  EXPECT_EQ(info.Page, "/loop");
  EXPECT_EQ(info.Title, "");
}

TEST_F(FetchTest, TenthResponseRedirectingElsewhereLeavesItsTargetInUrl) {
  // /r1 -> /r2 -> ... each absolute; the tenth response's target is taken
  // into URL but never requested.
  std::map<std::string, TScript> routes;
  for (int i = 1; i <= 12; ++i) {
    routes.emplace("/r" + std::to_string(i), Redirect(301, "http://127.0.0.1/r" + std::to_string(i + 1)));
  }
  TLoopbackServer server(std::move(routes));
  TPageFetcher fetcher(OptionsFor(server));
  TPageInfo info;
  fetcher.FetchPageInfo("http://127.0.0.1/r1", info);
  EXPECT_EQ(server.Connections().size(), 10u);
  EXPECT_EQ(info.Page, "/r10");
  EXPECT_EQ(info.URL, "http://127.0.0.1/r11");
  EXPECT_EQ(info.StatusCode, 301);
}

TEST_F(FetchTest, BasicSignInOnlyWhenAskedAndOnlyToTheHostOfTheCredentials) {
  const std::string challenge = HttpResponseText(
      "HTTP/1.1 401 Unauthorized", {{"WWW-Authenticate", "Basic realm=\"x\""}}, "<title>no</title>");
  const std::string authorization = "Authorization: Basic dXNlcjpwQHNz\r\n";  // user:p@ss
  struct TCase {
    std::string address;
    std::string redirect;            // the answer to /a, empty: /a asks itself
    std::vector<bool> authorized;    // per request, in order: did it carry the credentials
  };
  const TCase cases[] = {
      {"http://user:p%40ss@127.0.0.1/a", "", {false, true}},                        // asked once, repeated once
      {"http://127.0.0.1/a", "", {false}},                                          // nothing to answer with
      {"http://user:p%40ss@127.0.0.1/a", "/b", {false, false, true}},               // same host keeps them
      {"http://user:p%40ss@127.0.0.1/a", "http://localhost/b", {false, false}},     // another host never gets them
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address + " -> " + c.redirect);
    std::map<std::string, TScript> routes{{"/b", Respond(challenge)}};
    routes.emplace("/a", c.redirect.empty() ? Respond(challenge) : Redirect(302, c.redirect));
    TLoopbackServer server(std::move(routes));
    TPageFetcher fetcher(OptionsFor(server));
    TPageInfo info;
    fetcher.FetchPageInfo(c.address, info);
    EXPECT_EQ(info.StatusCode, 401);
    EXPECT_EQ(info.Title, "");
    const auto connections = server.Connections();
    ASSERT_EQ(connections.size(), c.authorized.size());
    for (std::size_t i = 0; i < connections.size(); ++i) {
      EXPECT_EQ(connections[i].received.find(authorization) != std::string::npos, c.authorized[i]) << i;
    }
  }
}

TEST_F(FetchTest, StatusLineOddities) {
  struct TCase {
    std::string response;
    std::string status;
    int code;
  };
  const TCase cases[] = {
      {"HTTP/1.0 200\r\nContent-Type: text/html\r\n\r\n<title>t</title>", "HTTP/1.0 200\r\nContent-Type:", 200},
      {"<html><head><title>no status</title>", "", -1},
      {"ICY 200 OK\r\n\r\n", "", -1},
      {"", "", -1},  // the server closes without a word
      {"HTTP/1.1 500 Internal Server Error\r\n\r\n<title>t</title>", "HTTP/1.1 500 Internal", 500},
  };
  for (const TCase& c : cases) {
    TLoopbackServer server(TScript().ReadRequest().Send(c.response).Close());
    TPageFetcher fetcher(OptionsFor(server));
    TPageInfo info;
    fetcher.FetchPageInfo("http://127.0.0.1/", info);
    EXPECT_EQ(info.Status, c.status) << c.response;
    EXPECT_EQ(info.StatusCode, c.code) << c.response;
    EXPECT_EQ(info.Host, "127.0.0.1");
    EXPECT_EQ(info.Page, "/");
    EXPECT_EQ(info.Title, c.code == 200 ? "t" : "") << c.response;
  }
}

TEST_F(FetchTest, RefusedConnectionLeavesStatusCodeZero) {
  std::uint16_t closedPort = 0;
  {
    TLoopbackServer gone(TScript().Close());
    closedPort = gone.Port();
  }
  THttpOptions options;
  options.port = closedPort;
  options.connectTimeoutMs = 3000;
  TPageFetcher fetcher(options);
  TPageInfo info;
  info.Title = "left over";
  fetcher.FetchPageInfo("http://127.0.0.1/p", info);
  EXPECT_EQ(info.URL, "http://127.0.0.1/p");
  EXPECT_EQ(info.Host, "127.0.0.1");
  EXPECT_EQ(info.Page, "/p");
  EXPECT_EQ(info.Status, "");
  EXPECT_EQ(info.StatusCode, 0);
  EXPECT_EQ(info.Title, "");
}

TEST_F(FetchTest, NoPageTextIsKeptAfterAFetchEvenWhenItFails) {
  // The server sends part of a response and then falls silent: the receive
  // time-out ends the fetch with text already collected.
  TLoopbackServer server(TScript().ReadRequest().Send("HTTP/1.1 200 OK\r\n\r\n<title>half").Silent());
  THttpOptions options = OptionsFor(server);
  options.receiveTimeoutMs = 300;
  TPageFetcher fetcher(options);
  TPageInfo info;
  fetcher.FetchPageInfo("http://127.0.0.1/p", info);
  EXPECT_EQ(info.StatusCode, 0);
  EXPECT_TRUE(fetcher.ResponseBuffer().empty());
  EXPECT_EQ(fetcher.ResponseBuffer().capacity(), std::string().capacity());
}

TEST_F(FetchTest, FailureAfterARedirectKeepsTheRedirectFields) {
  // The second request meets a server that never answers: the time-out
  // fails that exchange, and the record still describes the redirect.
  TLoopbackServer server(std::map<std::string, TScript>{{"/a", Redirect(302, "/b")},
                                                        {"/b", TScript().Silent()}});
  THttpOptions options = OptionsFor(server);
  options.receiveTimeoutMs = 300;
  TPageFetcher fetcher(options);
  TPageInfo info;
  fetcher.FetchPageInfo("http://127.0.0.1/a", info);
  EXPECT_EQ(info.Page, "/b");
  EXPECT_EQ(info.Status, "HTTP/1.1 302 Found");
  EXPECT_EQ(info.StatusCode, 302);

  // A reset instead of an answer ends the receive quietly: nothing arrived.
  TLoopbackServer resetting(std::map<std::string, TScript>{{"/a", Redirect(302, "/b")},
                                                           {"/b", TScript().Reset()}});
  TPageFetcher other(OptionsFor(resetting));
  other.FetchPageInfo("http://127.0.0.1/a", info);
  EXPECT_EQ(info.Page, "/b");
  EXPECT_EQ(info.Status, "");
  EXPECT_EQ(info.StatusCode, -1);
}

TEST_F(FetchTest, ReceivingStopsAtTheBodyTagWithoutWaitingForTheClose) {
  // The server sends the head and then neither sends nor closes: only the
  // "<body" stop can end the exchange before the time-out.
  TLoopbackServer server(TScript().ReadRequest()
                             .Send("HTTP/1.1 200 OK\r\n\r\n<title>Stopped</title></head><BODY>")
                             .Silent());
  // A time-out would fail the exchange and leave the title empty.
  TPageFetcher fetcher(OptionsFor(server));
  TPageInfo info;
  fetcher.FetchPageInfo("http://127.0.0.1/", info);
  EXPECT_EQ(info.Title, "Stopped");
  EXPECT_EQ(info.StatusCode, 200);
}

TEST_F(FetchTest, ZeroByteBeforeTheBodyTagKeepsReceivingUntilTheClose) {
  TLoopbackServer server(TScript().ReadRequest()
                             .Send("HTTP/1.1 200 OK\r\nX-Odd: a\0b\r\n\r\n<body>"s)
                             .Delay(200)
                             .Send("<title>after</title>")
                             .Close());
  TPageFetcher fetcher(OptionsFor(server));
  TPageInfo info;
  fetcher.FetchPageInfo("http://127.0.0.1/", info);
  EXPECT_EQ(info.Title, "after");
}

TEST(ReceiveChunk, StopsAfterTheBlockHoldingTheMarkerAndKeepsThatBlock) {
  TPageFetcher fetcher;
  fetcher.BeginResponse();
  EXPECT_TRUE(fetcher.ReceiveChunk("HTTP/1.1 200 OK\r\n\r\n<b", 21));
  EXPECT_TRUE(fetcher.ReceiveChunk("r><bO", 5));
  EXPECT_FALSE(fetcher.ReceiveChunk("Dy>tail", 7));
  EXPECT_EQ(fetcher.ResponseBuffer(), "HTTP/1.1 200 OK\r\n\r\n<br><bODy>tail");

  // A new response forgets the old marker.
  fetcher.BeginResponse();
  EXPECT_TRUE(fetcher.ReceiveChunk("\0<body>"s.data(), 7));
  EXPECT_TRUE(fetcher.ReceiveChunk("<body>", 6)) << "nothing after a zero byte counts";
  EXPECT_EQ(fetcher.ResponseBuffer(), "\0<body><body>"s);
}

TEST(ReceiveChunk, StopsAtFourMebibytes) {
  TPageFetcher fetcher;
  fetcher.BeginResponse();
  const std::string block(ReceiveBufferSize, 'x');
  int calls = 0;
  bool more = true;
  while (more && calls < 10000) {
    more = fetcher.ReceiveChunk(block.data(), static_cast<int>(block.size()));
    ++calls;
  }
  EXPECT_FALSE(more);
  EXPECT_EQ(fetcher.ResponseBuffer().size(), MaxResponseSize);
  EXPECT_EQ(calls, static_cast<int>((MaxResponseSize + block.size() - 1) / block.size()));
}

TEST_F(FetchTest, FetchersOnSeveralThreadsKeepTheirOwnRecords) {
  std::map<std::string, TScript> routes;
  for (int i = 0; i < 8; ++i) {
    routes.emplace("/p" + std::to_string(i),
                   Respond(Page("Title " + std::to_string(i),
                                "<meta name=description content=\"D" + std::to_string(i) + "\">")));
  }
  routes.emplace("/hop", Redirect(302, "/p3"));
  TLoopbackServer server(std::move(routes));
  std::vector<TPageInfo> infos(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      TPageFetcher fetcher(OptionsFor(server));
      for (int round = 0; round < 5; ++round) {
        fetcher.FetchPageInfo(round % 2 ? "http://127.0.0.1/hop" : "http://127.0.0.1/p" + std::to_string(t),
                              infos[t]);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) {
    // (a named number: "literal" + temporary trips a false -Wrestrict in
    // MinGW g++ 12 -O3)
    const std::string number = std::to_string(t);
    EXPECT_EQ(infos[t].Title, "Title " + number);
    EXPECT_EQ(infos[t].Description, "D" + number);
  }
}


// Addresses a server gives are percent-encoded where they could end an
// attribute or start a tag; the address the user typed stays as typed.
TEST_F(FetchTest, AddressesFromAServerAreEncodedAndTypedOnesKeptAsTyped) {
  struct TCase {
    std::string location;  // from the first response
    std::string url, page;  // in the record afterwards
  };
  const TCase cases[] = {
      {"/x\"<y>'z", "http://127.0.0.1/a'<b>", "/x%22%3Cy%3E%27z"},
      {"http://127.0.0.1/x\"<y>'z", "http://127.0.0.1/x%22%3Cy%3E%27z", "/x%22%3Cy%3E%27z"},
      {"/plain", "http://127.0.0.1/a'<b>", "/plain"},
  };
  for (const TCase& c : cases) {
    // The typed address goes out as a browser sends it: < and > encoded.
    TLoopbackServer server(std::map<std::string, TScript>{{"/a'%3Cb%3E", Redirect(302, c.location)},
                                                          {c.page, Respond(Page("t"))}});
    TPageFetcher fetcher(OptionsFor(server));
    TPageInfo info;
    fetcher.FetchPageInfo("http://127.0.0.1/a'<b>", info);
    EXPECT_EQ(info.URL, c.url) << c.location;
    EXPECT_EQ(info.Page, c.page) << c.location;
    EXPECT_EQ(info.Title, "t") << c.location << ": the encoded address is the one requested";
  }
}

}  // namespace
}  // namespace vellumark
