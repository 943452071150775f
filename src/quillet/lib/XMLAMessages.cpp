/*
 * Holds the English texts of the library's exceptions and hands them to the message catalogue
 * service during static initialisation. An exception carries a catalogue name, a message number
 * and parameters, so the numbers here must stay equal to those the raising code uses. Parameter
 * order is part of that contract too: the numeric parse text shows %2, the text read, before %1,
 * the type. A literal percent sign is doubled, as in %%2F, because a bare %2 would stand for the
 * second parameter.
 */
#include "quillet/lib/internal/XMLAMessages.h"

#include "quillet/platform/base/internal/BrimMessageCatalogue.h"

#include <iterator>

namespace {

// %1 .. %9 are the message's parameters in the order the exception factories append them.
constexpr BrimMessageText g_vXmlaMessages[] = {
    {0x8B1D391A, "HTTP error %1: %2"},
    {0x8B1FF3CE, "The server answered with SOAP fault %1: %2"},
    {0x8B134728, "Cannot read \"%2\" as a value of type %1."},
    {0x8B1B3CA1, "Cannot read \"%1\" as a date or time."},
    {0x8B19814D, "Missing attribute %1 on element %2."},
    {0x8B1399BA, "Unexpected element %1 in the server's answer."},
    {0x8B1B578A, "Invalid locale \"%1\"."},
    {0x8B182E7D, "The query took longer than its time limit and was stopped."},
    {0x8B16622B, "The server's answer uses the unsupported datatype %1."},
    {0x8B1C0F97, "Malformed response: %1 (line %2, column %3)."},
    {0x8B1F857F, "The server reported an error while running the request."},
    {0x8B1318D7, "The server has no XMLA service at path %1 (HTTP 404)."},
    {0x8B1D4145, "Text could not be converted to or from UTF-8: %1."},
    {0x8B1EE951, "The server refused the user name or password (HTTP %1)."},
    {0x8B1EE952, "The server refused the user name or password (HTTP %1; it offers %2)."},
    {0x8B1033B7, "Server error %1: %2 (source %3, help file %4)"},
    {0x8B1A7C21, "The %1 setting holds a line break or another control character and cannot be sent."},
    {0x8B1D5E2B, "Server detail: %1"},
    {0x8B1E2D55, "\"%1\" is no XML element name, so it cannot be sent as a restriction, property or parameter name."},
    {0x8B14A6E3, "The server address names a scheme other than http and https."},
    {0x8B17C94B, "The server address holds an \"@\" after a \"/\", so where its user information ends cannot be told: write a \"/\" in a user name or password as %%2F, and an \"@\" in a path as %%40."},
    {0x8B1C53D9, "The text for the %1 element holds a NUL, a control character or bytes that XML cannot carry, so the request was not sent."},
};

// Kept apart from the table above because the factories' messages all belong to "xmlamsgs", while
// a cancelled query's exception is built without a factory.
constexpr BrimMessageText g_vGorvMessages[] = {
    {0xA2D44FF0, "The query was cancelled."},
};

// Registers both catalogues before main, so that any exception raised later renders its text.
struct XMLAMessagesRegistrar {
    XMLAMessagesRegistrar() { XMLAMessages::registerCatalogues(); }
};

// Nothing reads this object; it exists for its constructor's effect. Both tables are constexpr, so
// they are complete before it runs. Initialisation order between source files is not fixed, so
// another file's static initialiser cannot count on these texts.
const XMLAMessagesRegistrar g_registrar;

} // namespace

void XMLAMessages::registerCatalogues() {
    // The count comes from the array itself, so a new row is registered without a change here. The
    // catalogue name must match the one the exceptions carry, letter for letter.
    BrimMessageCatalogue::registerCatalogue("xmlamsgs", g_vXmlaMessages, std::size(g_vXmlaMessages));
    BrimMessageCatalogue::registerCatalogue("Gorvmsgs", g_vGorvMessages, std::size(g_vGorvMessages));
}
