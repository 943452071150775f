// The scheme names read from a server's authentication challenges: every scheme once, in order,
// and never a parameter's name or value.
#include "quillet/connector/internal/XMLAAuthChallenge.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AuthChallenge, SchemesAreNamedAndParametersLeftOut) {
    const struct {
        const char* psValue;
        const char* psSchemes;
    } vCases[] = {
        {nullptr, ""},
        {"", ""},
        {"Basic", "Basic"},
        {"Basic realm=\"XMLA, sales\"", "Basic"},
        {"Negotiate, Basic realm=\"x\", NTLM", "Negotiate, Basic, NTLM"},
        {"Newauth realm=\"apps\", type=1, title=\"Login to \\\"apps\\\", now\", Basic realm=\"simple\"",
         "Newauth, Basic"},
        {"Digest realm = \"r\", nonce = \"abc\", qop=\"auth\"", "Digest"},
        {"Negotiate YIIGhgYGKwYBBQUCoIIGejCCBnagMDAuBgkqhkiC9xIBAgI==", "Negotiate"},
        {"basic realm=\"a\", Basic realm=\"b\"", "basic"},
        {"\"quoted\", =x, Bad@scheme", ""},
        {"A, B, C, D, E, F, G, H, I, J", "A, B, C, D, E, F, G, H"},
        {"Averyveryveryveryveryverylongscheme0, Basic", "Basic"},
    };
    for (const auto& c : vCases) {
        EXPECT_EQ(authChallengeSchemes(c.psValue), c.psSchemes) << (c.psValue != nullptr ? c.psValue : "(null)");
    }
}

}  // namespace
