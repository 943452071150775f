/*
 * Splits a text at any of the delimiter characters. Between calls the position rests on a token's
 * first character or at the end, so runs of delimiters yield no empty tokens: ",a,,b," gives "a"
 * and "b".
 */
#include "quillet/platform/base/internal/BrimUtStrTok.h"

BrimUtStrTok::BrimUtStrTok(const char* psText, const char* psDelimiters)
    : m_sText(psText != nullptr ? psText : ""), m_sDelimiters(psDelimiters != nullptr ? psDelimiters : "") {
    skipDelimiters();
}

bool BrimUtStrTok::hasMoreTokens() { return m_nPosition < m_sText.size(); }

std::string BrimUtStrTok::nextToken() {
    if (!hasMoreTokens()) {
        return std::string();
    }
    size_t end = m_sText.find_first_of(m_sDelimiters, m_nPosition);
    if (end == std::string::npos) {
        end = m_sText.size();
    }
    std::string token = m_sText.substr(m_nPosition, end - m_nPosition);
    m_nPosition = end;
    // Skipping now lets hasMoreTokens report the end even when delimiters trail.
    skipDelimiters();
    return token;
}

void BrimUtStrTok::skipDelimiters() {
    m_nPosition = m_sText.find_first_not_of(m_sDelimiters, m_nPosition);
    if (m_nPosition == std::string::npos) {
        m_nPosition = m_sText.size();
    }
}
