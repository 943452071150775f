// Shared by the XMLAUtils suites: a stream that records every write call as one piece, and a
// check that a call raised a library exception with the expected code, message parameters and
// raising function.
#pragma once

#include "quillet/platform/base/KivStreams.h"
#include "support/ExpectErrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class RecordingStream : public KivOutputStream {
public:
    void write(const char* pData, int nLength) override { m_vPieces.emplace_back(pData, static_cast<size_t>(nLength)); }

    std::string joined() const {
        std::string sAll;
        for (const std::string& sPiece : m_vPieces) sAll += sPiece;
        return sAll;
    }

    std::vector<std::string> m_vPieces;
};

inline void expectVexError(const std::function<void()>& call, int nCode, const std::vector<std::string>& vParameters,
                           const char* psFunction) {
    const VexException e = expectVexException(call, nCode);
    ASSERT_EQ(e.getMessages().size(), 1u);
    EXPECT_EQ(parametersOf(e.getMessages()[0]), vParameters);
    ASSERT_FALSE(e.getBackTrace().empty());
    EXPECT_EQ(e.getBackTrace().front().m_sFunction, psFunction);
    EXPECT_EQ(e.getBackTrace().front().m_sMacro, "Brim_THROW");
}
