// A proxy's address as curl reads one (http_proxy, --proxy, an entry of a
// proxy auto-config answer): "host:port", "http://host:port",
// "http://user:pa%40ss@host:port/", "[::1]:3128". No scheme means http;
// without a port the proxy is on 1080, curl's default. Only http proxies are
// taken: the program speaks neither TLS to a proxy nor SOCKS.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Url/Url.h"

namespace vellumark {

inline constexpr std::uint16_t DefaultProxyPort = 1080;

struct TProxy {
  std::string host;  // canonical, as in TUrl: IPv6 without brackets
  THostKind hostKind = THostKind::Domain;
  std::uint16_t port = DefaultProxyPort;
  // Percent-decoded; empty when the address has none. The password never
  // goes into a message.
  std::string username;
  std::string password;

  // "host:port" (IPv6 in brackets): how a message names the proxy.
  std::string Shown() const;

  friend bool operator==(const TProxy&, const TProxy&) = default;
};

// Parses `text` (blanks around it ignored) through the address parser, so
// the host is canonical as every page address's is; a path, query or
// fragment after the authority is ignored. Returns nothing when the text is
// no proxy address, or names a scheme other than http ("https://",
// "socks5://"); `failure`, when given, then says which.
std::optional<TProxy> ParseProxyAddress(std::string_view text, TUrlFailure* failure = nullptr);

}  // namespace vellumark
