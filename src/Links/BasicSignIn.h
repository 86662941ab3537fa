// Signing in to a site with the user name and password written in its
// address (`http://user:pass@host/`). Like a browser, the fetch sends them
// only after the site has asked: a 401 answer with a Basic challenge is
// repeated once with the credentials. They belong to the address that
// carries them: a redirect to the same host keeps them (the parser carries
// the userinfo over to a relative target), one to another host does not.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Url/Url.h"

namespace vellumark {

// The value of an Authorization header for the address's userinfo
// ("Basic " and the Base64 of "user:password", both percent-decoded), or
// nothing when the address has no userinfo.
std::optional<std::string> BasicAuthorization(const TUrl& url);

// Whether a response head asks for Basic credentials: a WWW-Authenticate
// header (any letter case) whose first challenge is of the Basic scheme.
bool AsksForBasicSignIn(std::string_view responseText);

}  // namespace vellumark
