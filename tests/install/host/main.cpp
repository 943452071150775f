// A host program built against the installed library: it starts the library, catches the
// VexException that a refused number raises inside the library, and shuts the library down.
// It answers 0 only if all three went as a host expects.
#include <quillet/quillet.h>

#include <cstdio>

int main() {
    if (QuilletInitialize() != 1) {
        std::fprintf(stderr, "QuilletInitialize did not answer 1\n");
        return 1;
    }
    int nCode = 0;
    try {
        XMLAUtils::parseInt32("twelve", nullptr);
        std::fprintf(stderr, "parseInt32 accepted \"twelve\"\n");
    } catch (const VexException& exception) {
        nCode = exception.getCode();
        std::printf("caught VexException %d: %s\n", nCode, exception.what());
    }
    if (QuilletTerminate() != 1) {
        std::fprintf(stderr, "QuilletTerminate did not answer 1\n");
        return 1;
    }
    return nCode == QUILLET_ERROR_BAD_NUMERIC_PARSE ? 0 : 1;
}
