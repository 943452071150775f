// Reads the authentication schemes a server offers in a refusal (the WWW-Authenticate or
// Proxy-Authenticate value of a 401 or 407), so that the user-name error can say which ones
// the server would take. Only the scheme names are kept: the parameters (realm, nonce, a
// Negotiate token) stay out of messages and logs.
#pragma once

#include <string>

// The scheme names of a challenge list such as 'Basic realm="x", Negotiate' (repeated fields
// come joined by commas), joined by ", " in their order, each once; empty for a null or empty
// value. A value built to be long gives at most a few short names.
std::string authChallengeSchemes(const char* psChallenges);
