// Shared by the libFuzzer harnesses: the library started once per process, the errors an
// answer may be refused with, a stream that hands bytes over in pieces, the parse of an answer
// from memory or streamed, the read-back of a finished table through a rowset (every stored
// cell through every typed accessor, described in a digest), and the checks every harness
// makes: two reads of one answer agree, and its tables hold no more cells than it paid for.
#pragma once

#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/KivStreams.h"

#include <xercesc/util/XercesDefs.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

class XMLARowCells;
class XMLARowset;

XERCES_CPP_NAMESPACE_BEGIN
class DefaultHandler;
XERCES_CPP_NAMESPACE_END

// Starts the library on the first call, as a host does; it stays up until the process ends.
void fuzzStartLibrary();

[[noreturn]] void fuzzAbortOnWrappedStdException(const BrimStdExceptionError& error);

// An answer may be refused with any of the library's errors; the answer is "" when run
// returned, else "!" and the error's code. A standard exception that the library wrapped on its
// way out (BrimStdExceptionError) is a bug and aborts the process, as does any exception from
// outside the library, so that libFuzzer keeps the input.
template <typename Run>
std::string fuzzRefusing(Run run) {
    try {
        run();
        return std::string();
    } catch (const BrimStdExceptionError& error) {
        fuzzAbortOnWrappedStdException(error);
    } catch (const BrimThrowable& error) {
        return "!" + std::to_string(error.getCode());
    }
}

// Aborts when the same answer gave two different results, read from memory and streamed in
// pieces: where the bytes of an answer fall between reads must never change what it says.
// Results that begin with "!" are refusals; two refusals agree whatever their errors, because
// how far ahead the parser or the decoder looks decides which fault of a broken answer it
// meets first. With bRefusalMayDiffer, a refusal also agrees with any result.
void fuzzExpectSame(const std::string& sFromMemory, const std::string& sStreamed, bool bRefusalMayDiffer = false);

// Whether the answer holds a NUL byte. Xerces ends an 8-bit document at a NUL after its root
// element, yet still decodes the bytes beyond it as far as they have arrived, so that an invalid
// byte there refuses the answer or not by how the bytes came in; the rows read are the same.
bool fuzzHoldsNul(const std::string& sAnswer);

// The bytes after the HTTP head when the input is a captured exchange ("HTTP/..." up to the
// first blank line), else all of them: the captured fixtures serve as seeds as they are.
std::string fuzzAnswerBody(const uint8_t* pData, size_t nSize);

// Hands its bytes out at most nPiece a read, as a network does, so that every token of an
// answer can fall across two reads.
class FuzzPieceStream : public KivInputStream {
public:
    FuzzPieceStream(const char* pData, size_t nSize, size_t nPiece) : m_pData(pData), m_nSize(nSize), m_nPiece(nPiece) {}
    int read(BrimByteBuffer& buffer, int nMaximum) override;

private:
    const char* m_pData;
    size_t m_nSize;
    size_t m_nPiece;
    size_t m_nOffset = 0;
};

// FNV-1a, for digests of byte streams that are never held whole.
inline uint64_t fuzzHash(uint64_t nHash, const char* pData, size_t nSize) {
    for (size_t i = 0; i < nSize; ++i) nHash = (nHash ^ static_cast<unsigned char>(pData[i])) * 1099511628211ull;
    return nHash;
}
constexpr uint64_t FUZZ_HASH_START = 14695981039346656037ull;

// The bound the transport gives a decoder on the bytes one read may hand out.
constexpr size_t FUZZ_MAX_DECODED_READ = 256 * 1024;

// Parses the answer with the handler, from memory when nPiece is 0 (as a logged answer is),
// else streamed in pieces of nPiece bytes; false, with a refusal put into sResult, when the
// parser rejected it. The handler's errors pass through.
bool fuzzParse(XERCES_CPP_NAMESPACE::DefaultHandler& handler, const std::string& sAnswer, size_t nPiece,
               std::string& sResult);

// A description of what an answer said, compared between two reads of it. The first 64 KiB
// are kept as text, to show where two reads part; the rest counts only in a hash, so that
// describing a large table costs little memory.
class FuzzDigest {
public:
    FuzzDigest& operator+=(const std::string& sText);
    // The text kept, then the hash of all.
    std::string str() const;

private:
    std::string m_sText;
    uint64_t m_nHash = FUZZ_HASH_START;
};

// Reads the rows below nRowLimit (slots without a row are passed over) and every column of
// each through every typed accessor, and adds to the digest a description of the table: its
// counts, column names, each cell's type, flags and value, and the values kept beside the cells
// (repeated column elements, child elements). Answers the number of cells the rows read hold,
// with those values and children.
size_t fuzzReadBack(XMLARowset& rowset, unsigned nRowLimit, FuzzDigest& digest);

// Reads one row as fuzzReadBack reads each (its nColumns columns and the first beyond them),
// for a row a receiver is handed; answers the cells and kept values read.
size_t fuzzReadRow(XMLARowCells& row, unsigned nColumns, FuzzDigest& digest);

// Aborts when the tables hold more cells than an answer of that size can carry: every cell a
// table holds must be paid for by bytes of the answer, or a small answer can exhaust the host's
// memory. The bound leaves room for the columns an answer declares once and leaves empty.
void fuzzExpectBounded(size_t nCells, size_t nAnswerBytes);
