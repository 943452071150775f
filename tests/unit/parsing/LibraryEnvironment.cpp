// The library runs for the whole test program, started and stopped as a host does it.
#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/lib/internal/XMLAMessages.h"

#include <gtest/gtest.h>

namespace {

class LibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        XMLAMessages::registerCatalogues();
        QuilletInitialize();
    }
    void TearDown() override { QuilletTerminate(); }
};

const ::testing::Environment* const g_pLibraryEnvironment = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

}  // namespace
