/*
 * Cuts a body into parts through a sliding window, in which m_nPos marks the first byte not yet
 * handed on and m_nScanned the place where the search for a delimiter resumes. nextPart first
 * drains the current part up to its delimiter, then reads the headers of the next one and opens it
 * for readPart. partBytesReady alone recognises the end of a part and moves the state to
 * eAfterDelimiter; finishPart then tells a further part from the closing boundary. readPart yields
 * nothing until nextPart has been called.
 */
#include "quillet/platform/soap/internal/PloverMultipartReader.h"

#include "quillet/platform/soap/PloverException.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

constexpr int FILL_BLOCK = 64 * 1024;
// Part headers are a few short lines, and the blanks that may pad a boundary line fewer still;
// anything longer means the framing is lost, and holding it would cost unbounded memory.
constexpr size_t MAX_PART_HEADER_BYTES = 64 * 1024;

// The casts to unsigned char here and below are needed because isspace and tolower are undefined
// for negative values, which a plain char may hold.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

PloverMultipartReader::PloverMultipartReader(KivInputStream& source, std::string sBoundary)
    : m_source(source), m_sDelimiter("\r\n--" + sBoundary) {
    // With a line break in front, a body that opens with its first boundary (no preamble) is
    // split like every later delimiter.
    m_window.append("\r\n");
}

bool PloverMultipartReader::nextPart() {
    if (!hasMoreParts()) return false;
    readPartHeaders();
    ++m_nPart;
    m_eState = eInPart;
    return true;
}

// Calling this again is harmless: after a delimiter finishPart only looks at the next two bytes
// without consuming them, so no part is skipped.
bool PloverMultipartReader::hasMoreParts() {
    finishPart();
    return m_eState == eAfterDelimiter;
}

int PloverMultipartReader::readPart(BrimByteBuffer& buffer, int nMaximum) {
    if (m_eState != eInPart) return -1;
    if (nMaximum <= 0) return 0;
    const size_t n = partBytesReady(static_cast<size_t>(nMaximum));
    if (n == 0) return -1;
    // The window's address is taken after partBytesReady, which may have moved the contents while
    // filling.
    buffer.append(m_window.getContents() + m_nPos, n);
    m_nPos += n;
    return static_cast<int>(n);
}

// Returns how many content bytes lie ready at m_nPos and leaves it to the caller to step over
// them. With a positive nMaximum, 0 means that the delimiter was reached and has been consumed.
size_t PloverMultipartReader::partBytesReady(size_t nMaximum) {
    for (;;) {
        const std::string_view window(m_window.getContents(), m_window.getCount());
        const size_t nAt = window.find(m_sDelimiter, std::max(m_nPos, m_nScanned));
        if (nAt != std::string_view::npos) {
            const int nVerdict = delimiterAt(window, nAt);
            if (nVerdict == 0) {
                m_nScanned = nAt + 1;
                continue;
            }
            if (nAt > m_nPos) {
                // Content in front goes out first, even while the delimiter is undecided; the next
                // call finds the same delimiter again at m_nPos.
                m_nScanned = nAt;
                return std::min(nAt - m_nPos, nMaximum);
            }
            if (nVerdict > 0) {
                m_nPos += m_sDelimiter.size();
                m_nScanned = m_nPos;
                m_eState = eAfterDelimiter;
                return 0;
            }
        } else {
            // The last bytes may be the beginning of a delimiter that has not fully arrived.
            const size_t nHeldBack = m_sDelimiter.size() - 1;
            // With the boundary "abc" the delimiter has 7 bytes, so 6 are held back: of 100 bytes
            // without a match, 94 can be handed out.
            const size_t nSafe = window.size() > nHeldBack ? window.size() - nHeldBack : 0;
            m_nScanned = std::max(m_nScanned, nSafe);
            if (nSafe > m_nPos) return std::min(nSafe - m_nPos, nMaximum);
        }
        if (!fill()) {
            malformed(m_eState == eBeforeFirstPart ? std::string("the answer ends before its first boundary")
                                                   : "part " + std::to_string(m_nPart) +
                                                         " ends without a boundary after it");
        }
    }
}

int PloverMultipartReader::delimiterAt(std::string_view window, size_t nAt) {
    // A delimiter is followed by "--" (the last one) or by optional padding and a line break;
    // anything else is content that merely begins like one.
    std::string_view after = window.substr(nAt + m_sDelimiter.size());
    if (after.size() < 2) return -1;
    if (after.substr(0, 2) == "--") return 1;
    // If only blanks have arrived, the search finds nothing and the whole rest counts as padding,
    // which leads to -1 and a further fill. The limit stops such a line from growing the window
    // forever.
    const size_t nPadding = std::min(after.find_first_not_of(" \t"), after.size());
    if (nPadding > MAX_PART_HEADER_BYTES) malformed("a boundary line is padded with too many blanks");
    after.remove_prefix(nPadding);
    if (after.size() < 2) return -1;
    // With the boundary "abc", a content line "--abcd" gives 0 because "d" is neither padding nor
    // a line break.
    return after.substr(0, 2) == "\r\n" ? 1 : 0;
}

bool PloverMultipartReader::fill() {
    if (m_bSourceEnded) return false;
    // Unread bytes move to the front, so views and positions taken before a fill are stale. With
    // m_nPos 90, m_nScanned 94 and 100 bytes held, 10 bytes stay and m_nScanned becomes 4. The max
    // guards the subtraction, since header reading moves m_nPos past m_nScanned.
    if (m_nPos > 0) {
        const size_t nLeft = m_window.getCount() - m_nPos;
        std::memmove(m_window.getData(), m_window.getData() + m_nPos, nLeft);
        m_window.setCount(nLeft);
        m_nScanned = std::max(m_nScanned, m_nPos) - m_nPos;
        m_nPos = 0;
    }
    // Only a negative result is the end; a read that adds nothing returns true and the callers ask
    // again.
    if (m_source.read(m_window, FILL_BLOCK) < 0) {
        m_bSourceEnded = true;
        return false;
    }
    return true;
}

void PloverMultipartReader::need(size_t nBytes, const char* psWhere) {
    while (m_window.getCount() - m_nPos < nBytes) {
        if (!fill()) malformed(std::string("the answer ends ") + psWhere);
    }
}

// The call may itself move m_nPos past the delimiter. The sum is still right because C++17
// evaluates the right side of += before it reads the left.
void PloverMultipartReader::finishPart() {
    while (m_eState == eBeforeFirstPart || m_eState == eInPart) m_nPos += partBytesReady(std::numeric_limits<size_t>::max());
    if (m_eState != eAfterDelimiter) return;
    need(2, "right after a boundary");
    if (std::memcmp(m_window.getContents() + m_nPos, "--", 2) != 0) return;

    m_eState = eClosed;
    // The epilogue means nothing; reading it to the end lets the connection be reused.
    while (!m_bSourceEnded) {
        // Emptying the window before each fill keeps a long epilogue from piling up in memory.
        m_window.reset();
        m_nPos = m_nScanned = 0;
        fill();
    }
}

void PloverMultipartReader::readPartHeaders() {
    const std::string sWhere = "in the headers of part " + std::to_string(m_nPart + 1);
    for (need(1, sWhere.c_str()); m_window.getContents()[m_nPos] == ' ' || m_window.getContents()[m_nPos] == '\t';
         need(1, sWhere.c_str())) {
        ++m_nPos;  // transport padding after the boundary
    }
    need(2, sWhere.c_str());
    if (std::memcmp(m_window.getContents() + m_nPos, "\r\n", 2) != 0) malformed("a boundary line goes on after the boundary");
    m_nPos += 2;

    m_partHeaders.clear();
    size_t nHeaderBytes = 0;
    for (;;) {
        const std::string_view window(m_window.getContents(), m_window.getCount());
        const size_t nEnd = window.find("\r\n", m_nPos);
        // Counts the finished header lines plus the current one: 60000 bytes done and 6000 of an
        // unfinished line exceed the 65536 allowed.
        if (nHeaderBytes + (nEnd == std::string_view::npos ? window.size() : nEnd) - m_nPos > MAX_PART_HEADER_BYTES) {
            malformed("the headers of a part never end");
        }
        if (nEnd == std::string_view::npos) {
            // Asking for one byte more than is held forces new input. The search then starts over
            // with a fresh view, as the window may have moved.
            need(window.size() - m_nPos + 1, sWhere.c_str());
            continue;
        }
        const std::string_view line = window.substr(m_nPos, nEnd - m_nPos);
        nHeaderBytes += line.size() + 2;
        m_nPos = nEnd + 2;
        if (line.empty()) break;
        const size_t nColon = line.find(':');
        if (nColon == std::string_view::npos) malformed("a part header line has no colon");
        m_partHeaders.add(std::string(trimmed(line.substr(0, nColon))), std::string(trimmed(line.substr(nColon + 1))));
    }
    // The next search starts at the first content byte, right after the blank line.
    m_nScanned = m_nPos;
}

std::string PloverMultipartReader::boundaryOf(const std::string& sContentType, bool& bMultipart) {
    std::string_view rest(sContentType);
    const size_t nSemicolon = rest.find(';');
    bMultipart = startsWithNoCase(trimmed(rest.substr(0, nSemicolon)), "multipart/");
    if (!bMultipart || nSemicolon == std::string_view::npos) return std::string();
    rest.remove_prefix(nSemicolon + 1);

    while (!rest.empty()) {
        const size_t nEquals = rest.find('=');
        if (nEquals == std::string_view::npos) break;
        const std::string sName(trimmed(rest.substr(0, nEquals)));
        rest = trimmed(rest.substr(nEquals + 1));
        std::string sValue;
        // A quoted value may contain semicolons and equals signs, so it is read up to its closing
        // quote: in type="a;b"; boundary="x=1" the result is x=1. A backslash takes the next
        // character literally.
        if (!rest.empty() && rest.front() == '"') {
            size_t i = 1;
            for (; i < rest.size() && rest[i] != '"'; ++i) {
                if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
                sValue += rest[i];
            }
            // Without a closing quote i + 1 lies past the end, hence the min.
            rest.remove_prefix(std::min(rest.size(), i + 1));
            const size_t nNext = rest.find(';');
            rest.remove_prefix(nNext == std::string_view::npos ? rest.size() : nNext + 1);
        } else {
            const size_t nNext = rest.find(';');
            sValue = std::string(trimmed(rest.substr(0, nNext)));
            rest.remove_prefix(nNext == std::string_view::npos ? rest.size() : nNext + 1);
        }
        // The prefix test and the length of 8 together make a full comparison that ignores case;
        // the first match wins.
        if (startsWithNoCase(sName, "boundary") && sName.size() == 8) return sValue;
    }
    return std::string();
}

void PloverMultipartReader::malformed(const std::string& sWhy) const {
    Brim_THROW(PloverException(PLOVER_MALFORMED_ANSWER, "PloverMultipartReader: malformed multipart answer: " + sWhy),
               "PloverMultipartReader::readPart");
}
