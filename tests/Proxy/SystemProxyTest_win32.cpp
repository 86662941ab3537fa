// The system's side of proxies under Windows (or Wine): the connection
// settings Internet Options keeps for the user, read back as a finder, and
// a proxy credential kept by Credential Manager.
//
// The settings are the user's own, shared with every program of the Wine
// prefix: each row sets them only while its finder is made (the finder reads
// them once) and puts the old value back at once.
#include <windows.h>
#include <wincred.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Base64.h"
#include "Common/Codepage.h"
#include "Proxy/ProxyFinder.h"
#include "Proxy/StoredCredential.h"
#include "Proxy/SystemProxy.h"
#include "support/LoopbackServer.h"

namespace vellumark {
namespace {

// The flags of the stored settings.
constexpr std::uint32_t kDirect = 1, kManual = 2, kScript = 4;

// The binary value Internet Options writes: version, change counter, flags,
// then the proxy list, the bypass list and the script address, each after
// its length; the fields after those are left empty.
std::string ConnectionSettings(std::uint32_t flags, std::string_view proxy, std::string_view bypass,
                               std::string_view script) {
  std::string bytes;
  const auto add = [&](std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
  };
  add(0x46);
  add(1);
  add(flags);
  for (const auto text : {proxy, bypass, script}) {
    add(static_cast<std::uint32_t>(text.size()));
    bytes += text;
  }
  bytes.append(32, '\0');
  return bytes;
}

// Makes a finder while `settings` are the user's connection settings, and
// puts back what was there before (the value, or its absence).
std::shared_ptr<const TProxyFinder> FinderFor(const std::string& settings) {
  constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
  constexpr wchar_t kValue[] = L"DefaultConnectionSettings";
  HKEY key = nullptr;
  DWORD disposition = 0;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  if (key == nullptr) return nullptr;
  std::vector<BYTE> old(4096);
  DWORD oldType = 0;
  DWORD oldSize = static_cast<DWORD>(old.size());
  const bool hadValue = RegQueryValueExW(key, kValue, nullptr, &oldType, old.data(), &oldSize) == ERROR_SUCCESS;

  EXPECT_EQ(RegSetValueExW(key, kValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(settings.data()),
                           static_cast<DWORD>(settings.size())),
            ERROR_SUCCESS);
  auto finder = SystemProxyFinder();
  if (hadValue) {
    RegSetValueExW(key, kValue, 0, oldType, old.data(), oldSize);
  } else {
    RegDeleteValueW(key, kValue);
  }
  RegCloseKey(key);
  if (disposition == REG_CREATED_NEW_KEY) RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
  return finder;
}

// The routes as ProxyListTest writes them; "none" when there is no finder.
std::string Shown(const TProxyFinder* finder, std::string_view address) {
  if (finder == nullptr) return "none";
  const auto url = ParseUrl(address);
  if (!url) return "bad address";
  const auto routes = finder->RoutesFor(*url);
  if (!routes.error.empty()) return "error: " + routes.error;
  std::string shown;
  for (const auto& route : routes.routes) {
    if (!shown.empty()) shown += ' ';
    shown += route ? route->Shown() : "direct";
  }
  return shown;
}

TEST(SystemProxy, ConnectionSettings) {
  const std::string script =
      "function FindProxyForURL(url, host) {\n"
      "  if (host == 'direct.test') return 'DIRECT';\n"
      "  if (shExpMatch(host, '*.corp.test')) return 'PROXY corp:3128';\n"
      "  if (url.indexOf('@') >= 0) return 'PROXY userinfo-seen:1';\n"
      "  if (url.indexOf('/second') >= 0) return 'PROXY asked-again:1';\n"
      "  return 'PROXY pac:8080';\n"
      "}\n";
  loopback::TLoopbackServer server(std::map<std::string, loopback::TScript>{
      {"/proxy.pac",
       loopback::Respond(loopback::HttpResponseText(
           "HTTP/1.1 200 OK",
           {{"Content-Type", "application/x-ns-proxy-autoconfig"}, {"Content-Length", std::to_string(script.size())}},
           script))}});
  const std::string origin = "http://127.0.0.1:" + std::to_string(server.Port());

  struct TCheck {
    std::string_view address;
    std::string_view routes;
  };
  struct TCase {
    std::string name;
    std::string settings;
    std::vector<TCheck> checks;
  };
  const TCase cases[] = {
      {"direct, a proxy written but not chosen", ConnectionSettings(kDirect, "m:3128", "", ""),
       {{"http://example.test/", "none"}}},
      {"manual proxy with bypass list",
       ConnectionSettings(kDirect | kManual, "http=m:3128;https=s:3129", "<local>;*.corp.test", ""),
       {{"http://example.test/", "m:3128"},
        {"https://example.test/", "s:3129"},
        {"http://intranet/", "direct"},
        {"http://a.corp.test:8080/", "direct"}}},
      // The script wins over the manual proxy; each host is asked once.
      {"script", ConnectionSettings(kDirect | kManual | kScript, "m:3128", "", origin + "/proxy.pac"),
       {{"http://direct.test/", "direct"},
        {"https://a.corp.test:8443/", "corp:3128"},
        {"http://example.test/first", "pac:8080"},
        {"http://example.test/second", "pac:8080"},
        {"http://user:secret@other.test/", "pac:8080"}}},
      // A script that cannot be loaded leaves the manual proxy.
      {"missing script", ConnectionSettings(kDirect | kManual | kScript, "m:3128", "<local>", origin + "/none.pac"),
       {{"http://example.test/", "m:3128"}, {"http://intranet/", "direct"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto finder = FinderFor(c.settings);
    for (const auto& check : c.checks) {
      EXPECT_EQ(Shown(finder.get(), check.address), check.routes) << check.address;
    }
  }
}

TEST(StoredCredential, ReadsWhatCredentialManagerKeeps) {
  TProxy proxy;
  proxy.host = "credential.test";
  proxy.port = 3128;
  const std::string username = "ユーザー";
  const std::string password = "pässwörd 日本 🔑";
  const std::wstring target = Utf8ToUtf16(StoredCredentialTarget(proxy));
  std::wstring wideUser = Utf8ToUtf16(username);
  std::wstring widePassword = Utf8ToUtf16(password);

  // As cmdkey /generic writes it: the password's UTF-16 code units, no
  // terminator.
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = const_cast<wchar_t*>(target.c_str());
  credential.UserName = wideUser.data();
  credential.CredentialBlob = reinterpret_cast<BYTE*>(widePassword.data());
  credential.CredentialBlobSize = static_cast<DWORD>(widePassword.size() * sizeof(wchar_t));
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  ASSERT_TRUE(CredWriteW(&credential, 0)) << GetLastError();
  const auto stored = ReadStoredCredential(proxy);
  // A proxy without credentials of its own signs in with the stored ones.
  const THttpProxy hop = HttpProxyOf(proxy);
  EXPECT_TRUE(CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0));
  EXPECT_EQ(hop.authorization, "Basic " + Base64Encode(username + ":" + password));
  EXPECT_EQ(hop.username, "");

  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->username, username);
  EXPECT_EQ(stored->password, password);
  EXPECT_FALSE(ReadStoredCredential(proxy));
}

}  // namespace
}  // namespace vellumark
