// Fetching through real proxies: tinyproxy (open, CONNECT to any port) and
// squid (Basic sign-in), started with the TLS servers by
// tests/support/run-proxy-tests (VELLUMARK_PROXY_*), squid with NTLM sign-in
// where the system can sign in so (Windows), and a loopback stand-in
// that records what a proxy is sent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "Http/ProxySignIn.h"
#include "Http/Tls.h"
#include "Links/PageFetcher.h"
#include "support/LoopbackServer.h"

namespace vellumark {
namespace {

using loopback::HttpResponseText;
using loopback::Respond;
using loopback::TLoopbackServer;
using loopback::TScript;

const TSocketLibrary socketLibrary;

std::string Variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) {
    ADD_FAILURE() << name << " is not set: run this program through tests/support/run-proxy-tests";
    return "127.0.0.1:9";
  }
  return value;
}

// `text` with OPEN, BASIC, DEAD and USERINFO replaced by the test proxies'
// addresses and the squid user's percent-encoded credentials.
std::string Expand(std::string text) {
  const std::map<std::string, std::string> names = {
      {"OPEN", Variable("VELLUMARK_PROXY_OPEN")},
      {"BASIC", Variable("VELLUMARK_PROXY_BASIC")},
      {"DEAD", Variable("VELLUMARK_PROXY_DEAD")},
      {"NTLM", Variable("VELLUMARK_PROXY_NTLM")},
      {"USERINFO", "alice:s3cret%3Ap%40ss"},
  };
  for (const auto& [name, value] : names) {
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
}

THttpOptions Options() {
  THttpOptions options;
  options.connectTimeoutMs = 5000;
  options.receiveTimeoutMs = 5000;
  return options;
}

TEST(ProxyFetch, ThroughRealProxies) {
  TLoopbackServer origin(std::map<std::string, TScript>{
      {"/page", Respond(HttpResponseText("HTTP/1.1 200 OK", {{"Content-Type", "text/html"}},
                                         "<title>plain page</title><body>"))}});
  const std::string plain = "http://127.0.0.1:" + std::to_string(origin.Port()) + "/page";
  const std::string secure = "https://localhost:" + Variable("VELLUMARK_TLS_GOOD_PORT") + "/sni";
  const std::string wrongName = "https://localhost:" + Variable("VELLUMARK_TLS_WRONGNAME_PORT") + "/";
  // Where the system cannot sign in by NTLM, the proxy's 407 stands.
  const bool ntlm = StartProxySignIn("NTLM", "proxy.test", "user", "password") != nullptr;
  const std::string ntlmRefused = "the proxy NTLM asks for credentials: the ones given were refused (407)";
  struct TRow {
    std::string proxy;   // http_proxy and https_proxy, or a proxy list after "list:"
    std::string bypass;  // the list's bypass list
    std::string address;
    std::string title;
    std::string error;  // what Error begins with
    bool viaProxy;      // the origin must see the proxy's Via header
  };
  const TRow rows[] = {
      {"OPEN", "", plain, "plain page", "", true},
      {"OPEN", "", secure, "sni localhost", "", false},
      // The server's name is checked inside the tunnel as without a proxy.
      {"OPEN", "", wrongName, "", TlsFailureMessage(TTlsFailure::NameMismatch, "localhost"), false},
      {"http://USERINFO@BASIC", "", plain, "plain page", "", true},
      {"http://USERINFO@BASIC", "", secure, "sni localhost", "", false},
      {"BASIC", "", plain, "", "the proxy BASIC asks for credentials (407)", false},
      {"BASIC", "", secure, "", "the proxy BASIC asks for credentials (407)", false},
      {"http://alice:wrong@BASIC", "", plain, "", "the proxy BASIC asks for credentials: the ones given", false},
      {"http://alice:wrong@BASIC", "", secure, "", "the proxy BASIC asks for credentials: the ones given", false},
      {"http://USERINFO@NTLM", "", plain, ntlm ? "plain page" : "", ntlm ? "" : ntlmRefused, ntlm},
      {"http://USERINFO@NTLM", "", secure, ntlm ? "sni localhost" : "", ntlm ? "" : ntlmRefused, false},
      {"http://alice:wrong@NTLM", "", plain, "", ntlmRefused, false},
      {"http://alice:wrong@NTLM", "", secure, "", ntlmRefused, false},
      {"DEAD", "", plain, "", "the proxy DEAD cannot be reached: ", false},
      {"DEAD", "", secure, "", "the proxy DEAD cannot be reached: ", false},
      {"http://proxy.invalid:3128", "", plain, "", "the proxy proxy.invalid:3128 cannot be reached: ", false},
      {"socks5://OPEN", "", plain, "", "the proxy address \"socks5://OPEN\" (http_proxy) is not an http", false},
      // A list: a proxy that is down gives way to the next entry; the
      // bypass list goes direct.
      {"list:DEAD;OPEN", "", plain, "plain page", "", true},
      {"list:DEAD;OPEN", "", secure, "sni localhost", "", false},
      {"list:DEAD", "127.0.0.1", plain, "plain page", "", false},
  };
  for (const TRow& row : rows) {
    const std::string proxy = Expand(row.proxy);
    SCOPED_TRACE(proxy + " " + row.address);
    std::shared_ptr<const TProxyFinder> finder;
    if (proxy.starts_with("list:")) {
      finder = std::make_shared<TListProxyFinder>(proxy.substr(5), row.bypass);
    } else {
      finder = std::make_shared<TVariableProxyFinder>(
          [&](std::string_view name) -> std::optional<std::string> {
            if (name == "http_proxy" || name == "https_proxy") return proxy;
            return std::nullopt;
          },
          TProxySettings{});
    }
    const std::size_t seen = origin.Connections().size();
    TPageFetcher fetcher(Options(), {}, finder);
    TPageInfo info;
    fetcher.FetchUtf8PageInfo(row.address, info);
    EXPECT_EQ(info.Title, row.title);
    const std::string error = Expand(row.error);
    EXPECT_TRUE(info.Error.starts_with(error)) << info.Error;
    EXPECT_EQ(info.Error.empty(), error.empty()) << info.Error;
    EXPECT_EQ(info.Error.find("s3cret"), std::string::npos);
    const auto connections = origin.Connections();
    if (row.address == plain && row.title == "plain page") {
      ASSERT_GT(connections.size(), seen);
      EXPECT_EQ(connections.back().received.find("\r\nVia: ") != std::string::npos, row.viaProxy)
          << connections.back().received;
    }
  }
}

// What goes to the proxy, byte for byte: the absolute form and the Basic
// credentials for http, CONNECT for https; and the 407 of a plain request
// keeps its status in the record.
TEST(ProxyFetch, WhatTheProxyIsSent) {
  const std::string challenge = HttpResponseText(
      "HTTP/1.1 407 Proxy Authentication Required", {{"Proxy-Authenticate", "Basic realm=\"x\""}}, "");
  TLoopbackServer proxy(TScript().ReadRequest().Send(challenge));
  const std::string address = "127.0.0.1:" + std::to_string(proxy.Port());
  const auto finder = std::make_shared<TVariableProxyFinder>(
      [](std::string_view) { return std::optional<std::string>(); },
      TProxySettings{"http://us%20er:p%3Ass@" + address, std::nullopt});
  TPageFetcher fetcher(Options(), {}, finder);
  TPageInfo info;
  fetcher.FetchUtf8PageInfo("http://site.test:8080/a b?q#frag", info);
  EXPECT_EQ(info.StatusCode, 407);
  EXPECT_EQ(info.Error, "the proxy " + address + " asks for credentials: the ones given were refused (407)");
  fetcher.FetchUtf8PageInfo("https://[::1]/x", info);
  EXPECT_EQ(info.Error, "the proxy " + address + " asks for credentials: the ones given were refused (407)");

  ASSERT_TRUE(proxy.WaitForFinished(2));
  const auto sent = proxy.Connections();
  // "us er" and "p:ss", percent-decoded, in Base64.
  EXPECT_TRUE(sent[0].received.starts_with("GET http://site.test:8080/a%20b?q HTTP/1.1\r\n"
                                           "Proxy-Authorization: Basic dXMgZXI6cDpzcw==\r\n"
                                           "Host: site.test:8080\r\n"))
      << sent[0].received;
  EXPECT_EQ(sent[1].received, "CONNECT [::1]:443 HTTP/1.1\r\nHost: [::1]:443\r\n"
                              "Proxy-Authorization: Basic dXMgZXI6cDpzcw==\r\n\r\n");
}

}  // namespace
}  // namespace vellumark
