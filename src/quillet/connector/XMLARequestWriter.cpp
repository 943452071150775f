// The SOAP request writer: every request is rendered whole into m_requestStream, names and fixed
// values from the string catalogue, host and server texts escaped.
#include "quillet/connector/XMLAConnector.h"

#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARestrictions.h"
#include "quillet/util/XMLAUtils.h"

namespace {

// Looks a text up by its number in the string catalogue, which is why the writers below show
// numbers where XML names and fixed values would stand.
const char* entry(long nId) { return OrmetI18Nres::getChar(nId); }

// Each pair gives the attribute's name first and its value second, both as catalogue numbers, and
// the order of the pairs is kept. A value known only at run time, such as the session id, has to
// be added to the returned list afterwards.
XMLAttributeList attributes(std::initializer_list<std::pair<long, long>> vPairs) {
    XMLAttributeList list;
    for (const auto& pair : vPairs) list.emplace_back(entry(pair.first), entry(pair.second));
    return list;
}

// Wraps the entries in two nested elements, closed in reverse order. Both pairs of tags are
// written whatever the list holds.
void writeList(long nOuter, long nInner, const XMLARestrictions& list, KivOutputStream& stream,
               BrimByteBuffer& scratch) {
    XMLAUtils::printXMLOpenTag(entry(nOuter), stream);
    XMLAUtils::printXMLOpenTag(entry(nInner), stream);
    list.writeEntries(stream, scratch);
    XMLAUtils::printXMLCloseTag(entry(nInner), stream);
    XMLAUtils::printXMLCloseTag(entry(nOuter), stream);
}

}  // namespace

// Puts the envelope around whatever writeMethod appends. writeMethod has to close every element it
// opens, since the body and the envelope are closed straight after it.
void XMLAConnector::renderRequest(const std::function<void()>& writeMethod) {
    m_requestStream.reset();
    // A length of 0 marks a request without a passport. Only writeZelm sets it again, so a range
    // left from an earlier request is not taken for one in this stream; the offset means nothing
    // while the length is 0.
    m_nPassportLength = 0;
    writeXMLHeader();
    writeOpenSoapEnvelope();
    writeMethod();
    writeCloseSoapEnvelope();
}

// Writes the text only: the callers print the tags around it and pass the number of the element it
// stands in.
void XMLAConnector::writeEscaped(const std::string& sText, long nElementEntry) {
    XMLAUtils::appendEscapedText(m_requestStream, sText, m_escapeBuffer, entry(nElementEntry), m_pRequestContext);
}

void XMLAConnector::writeXMLHeader() {
    XMLAUtils::appendToStream(m_requestStream, entry(2032));
    XMLAUtils::appendToStream(m_requestStream, '\n');
}

void XMLAConnector::writeOpenSoapEnvelope() {
    // The switch alone is not enough, and neither is a text alone. With the switch on, no passport
    // and a locale set, the block is written with the preferences only; with the switch at 0, a
    // locale that is set is not sent in it.
    const bool bTarnel = m_bUsePassport != 0 && (!m_sPassport.isEmpty() || !m_sLocale.isEmpty());
    XMLAttributeList envelope = attributes({{2102, 2110}, {1264, 1266}, {2104, 2112}});
    // This attribute is added under the same flag as the header block below, so the two appear
    // together or not at all.
    if (bTarnel) envelope.emplace_back(entry(2105), entry(2113));
    XMLAUtils::printXMLOpenTag(entry(2035), envelope, m_requestStream);
    // The header element is left out when neither block is due, so an empty one is not sent. SOAP
    // wants it ahead of the body.
    if (bTarnel || m_eSessionHeader != SessionHeaderNone) {
        XMLAUtils::printXMLOpenTag(entry(2036), m_requestStream);
        if (bTarnel) writeTarnelHeader();
        if (m_eSessionHeader != SessionHeaderNone) writeSessionHeader();
        XMLAUtils::printXMLCloseTag(entry(2036), m_requestStream);
    }
    // The body stays open for the method; writeCloseSoapEnvelope closes it.
    XMLAUtils::printXMLOpenTag(entry(2037), m_requestStream);
}

void XMLAConnector::writeSessionHeader() {
    // The attribute is unprefixed: Mondrian ignores a session header whose mustUnderstand is in
    // the envelope's namespace. The id was checked when the answer named it: it needs no escaping.
    XMLAttributeList block = attributes({{693, 2034}});
    // A request that begins a session has no id to name yet; in the other states the id tells the
    // server which session is meant.
    if (m_eSessionHeader != SessionHeaderBegin) block.emplace_back(entry(2313), m_sSessionId);
    block.emplace_back(entry(2314), entry(2315));
    // The last branch takes every state but begin and end. SessionHeaderNone does not get here,
    // because writeOpenSoapEnvelope tests for it first.
    const long nBlock = m_eSessionHeader == SessionHeaderBegin ? 2310
                        : m_eSessionHeader == SessionHeaderEnd ? 2312
                                                                 : 2311;
    XMLAUtils::printXMLSimpleTag(entry(nBlock), block, m_requestStream);
}

void XMLAConnector::writeCloseSoapEnvelope() {
    XMLAUtils::printXMLCloseTag(entry(2037), m_requestStream);
    XMLAUtils::printXMLCloseTag(entry(2035), m_requestStream);
}

// The caller has made sure that a passport or a locale is set, so the block is not empty; each is
// tested again because the other may be missing.
void XMLAConnector::writeTarnelHeader() {
    XMLAUtils::printXMLOpenTag(entry(2039), attributes({{1251, 2039}}), m_requestStream);
    if (!m_sPassport.isEmpty()) writeZelm();
    if (!m_sLocale.isEmpty()) writeTarnelPreferenceVars();
    XMLAUtils::printXMLCloseTag(entry(2039), m_requestStream);
}

void XMLAConnector::writeZelm() {
    XMLAUtils::printXMLOpenTag(entry(2046), attributes({{1251, 2118}}), m_requestStream);
    XMLAUtils::printXMLOpenTag(entry(2047), attributes({{1251, 2119}}), m_requestStream);
    XMLAUtils::printXMLOpenTag(entry(2048), attributes({{1251, 627}, {2115, 2116}}), m_requestStream);
    // The range must start after the opening tag and end before the closing one, so that it covers
    // the passport and no markup. It measures the escaped text: a passport of three ASCII
    // characters, one of them an ampersand written as a five-character entity, has length 7.
    m_nPassportOffset = m_requestStream.getCount();
    writeEscaped(m_sPassport.toUTF8(), 2048);
    m_nPassportLength = m_requestStream.getCount() - m_nPassportOffset;
    XMLAUtils::printXMLCloseTag(entry(2048), m_requestStream);
    XMLAUtils::printXMLOpenTag(entry(2049), attributes({{1251, 629}, {2115, 2116}}), m_requestStream);
    XMLAUtils::appendToStream(m_requestStream, entry(1));
    XMLAUtils::printXMLCloseTag(entry(2049), m_requestStream);
    XMLAUtils::printXMLCloseTag(entry(2047), m_requestStream);
    XMLAUtils::printXMLCloseTag(entry(2046), m_requestStream);
}

// Writes one entry of two parts: a fixed catalogue text, then the locale. Only the locale comes
// from the host, so only it is escaped.
void XMLAConnector::writeTarnelPreferenceVars() {
    XMLAUtils::printXMLOpenTag(entry(2040), attributes({{1251, 2114}, {2103, 2111}, {1252, 2121}}), m_requestStream);
    XMLAUtils::printXMLOpenTag(entry(2050), attributes({{1251, 2120}}), m_requestStream);
    XMLAUtils::printXMLOpenTag(entry(2051), attributes({{1251, 627}}), m_requestStream);
    XMLAUtils::appendToStream(m_requestStream, entry(2117));
    XMLAUtils::printXMLCloseTag(entry(2051), m_requestStream);
    XMLAUtils::printXMLOpenTag(entry(2052), attributes({{1251, 627}}), m_requestStream);
    writeEscaped(m_sLocale.toUTF8(), 2052);
    XMLAUtils::printXMLCloseTag(entry(2052), m_requestStream);
    XMLAUtils::printXMLCloseTag(entry(2050), m_requestStream);
    XMLAUtils::printXMLCloseTag(entry(2040), m_requestStream);
}

// The caller must close the element with the same number once the method's content is written.
void XMLAConnector::writeMethodOpenTag(long nElementEntry) {
    XMLAUtils::printXMLOpenTag(entry(nElementEntry), attributes({{693, 2034}, {2106, 2111}}), m_requestStream);
}

// Shared by Discover and both forms of Execute. A switch that is off adds nothing, rather than a
// property with an "off" value, which leaves the choice to the server.
void XMLAConnector::addOptionalProperties(XMLARestrictions& properties) {
    if (m_bMdxCompatibility != 0) {
        properties.addEntry("DbpropMsmdMDXCompatibility", "2");
        properties.addEntry("DbpropMsmdMDXUniqueNameStyle", "0");
    }
    if (m_bDisablePrefetchFacts != 0) properties.addEntry("DisablePrefetchFacts", "true");
}

// Both lists are filled before anything is written, because the catalog test feeds the two
// together while the request holds them one after the other, restrictions first.
void XMLAConnector::writeDiscoverRequest(XMLADiscoverQuery& query) {
    const XMLADiscoverTypeEnum eType = query.m_eRequestType;
    XMLARestrictions properties;
    XMLARestrictions restrictions;
    if (eType != XMLADiscoverDataSources && !m_sDataSourceInfo.isEmpty()) {
        properties.addEntry(entry(2053), m_sDataSourceInfo);
    }
    // The server-wide rowsets of properties, enumerators and functions take no catalog: a server
    // refuses the enumerators request that names one.
    if (eType != XMLADiscoverProviderProperties && eType != XMLADiscoverEnumerators &&
        eType != XMLADiscoverFunctions && !m_sCatalog.isEmpty()) {
        // With a catalog set, XMLADiscoverDataSources and XMLADiscoverNamed get this property
        // alone, and a type not named in either test gets the property and the restriction.
        properties.addEntry(entry(2054), m_sCatalog);
        // The data-sources rowset has no catalog column: a server refuses the restriction there.
        // Of a rowset named by the host nothing is known, so its restrictions are the host's.
        if (eType != XMLADiscoverDataSources && eType != XMLADiscoverNamed) {
            restrictions.addEntry(entry(2151), m_sCatalog);
        }
    }
    properties.addEntry(entry(2055), entry(2122));
    properties.addEntry(entry(2056), entry(2123));
    addOptionalProperties(properties);
    if (!m_sLCID.isEmpty()) properties.addEntry(entry(2243), m_sLCID);
    // The host's own properties and restrictions are added after the ones set here.
    properties.appendAll(m_extraProperties);
    restrictions.appendAll(query.m_restrictions);

    writeMethodOpenTag(2127);
    XMLAUtils::printXMLOpenTag(entry(2058), m_requestStream);
    XMLAUtils::appendToStream(m_requestStream, query.GetRequestType());
    XMLAUtils::printXMLCloseTag(entry(2058), m_requestStream);
    writeList(2059, 2060, restrictions, m_requestStream, m_escapeBuffer);
    writeList(2061, 2062, properties, m_requestStream, m_escapeBuffer);
    XMLAUtils::printXMLCloseTag(entry(2127), m_requestStream);
}

// The form of the answer is asked for through the properties alone; the statement is written the
// same way for both forms.
void XMLAConnector::writeExecuteRequest(const I18NString& statement, bool bTabular) {
    XMLARestrictions properties;
    if (!m_sDataSourceInfo.isEmpty()) properties.addEntry(entry(2053), m_sDataSourceInfo);
    properties.addEntry(entry(2054), m_sCatalog);
    if (bTabular) {
        // The schema gives the rowset's column types; without it every untyped value is text.
        properties.addEntry(entry(2055), entry(2318));
        properties.addEntry(entry(2056), entry(2319));
    } else {
        properties.addEntry(entry(2055), entry(2124));
        properties.addEntry(entry(2057), entry(2125));
        properties.addEntry(entry(2056), entry(2126));
    }
    addOptionalProperties(properties);
    if (!m_sLCID.isEmpty()) properties.addEntry(entry(2243), m_sLCID);
    // These two settings go with the dataset form only, so m_bConcise has no effect on a tabular
    // request.
    if (m_bConcise != 0 && !bTabular) {
        properties.addEntry(entry(2063), entry(0));
        char sLimit[XMLA_PRINT_BUFFER_SIZE];
        // The limit has to fit a signed 32-bit number, as the cast would change a larger one.
        XMLAUtils::printInt32(static_cast<int32_t>(m_nDictionaryLimit), sLimit, nullptr);
        properties.addEntry(entry(2064), sLimit);
    }
    properties.appendAll(m_extraProperties);

    writeMethodOpenTag(2128);
    XMLAUtils::printXMLOpenTag(entry(2065), m_requestStream);
    XMLAUtils::printXMLOpenTag(entry(2066), m_requestStream);
    writeEscaped(statement.toUTF8(), 2066);
    XMLAUtils::printXMLCloseTag(entry(2066), m_requestStream);
    XMLAUtils::printXMLCloseTag(entry(2065), m_requestStream);
    writeList(2061, 2062, properties, m_requestStream, m_escapeBuffer);
    // The parameters come after the properties, and nothing is written for them when there are
    // none.
    if (!m_parameters.m_vEntries.empty()) m_parameters.writeParameters(m_requestStream, m_escapeBuffer);
    XMLAUtils::printXMLCloseTag(entry(2128), m_requestStream);
}

// The statement stands directly in the method element, without a property list, so neither the
// data source nor the catalog travels with it.
void XMLAConnector::writePrepareRequest(const I18NString& statement) {
    writeMethodOpenTag(2129);
    writeEscaped(statement.toUTF8(), 2129);
    XMLAUtils::printXMLCloseTag(entry(2129), m_requestStream);
}

// The id must not be null, since a std::string is made from it for writeEscaped.
void XMLAConnector::writeCancelRequest(const char* psRequestId) {
    Brim_ASSERT(psRequestId != NULL);
    writeMethodOpenTag(2130);
    XMLAUtils::printXMLOpenTag(entry(2099), m_requestStream);
    writeEscaped(psRequestId, 2099);
    XMLAUtils::printXMLCloseTag(entry(2099), m_requestStream);
    XMLAUtils::printXMLCloseTag(entry(2130), m_requestStream);
}

// Here the cancel is a command inside an Execute, not a method of its own as in
// writeCancelRequest, and it names the session instead of a request. The cancel element therefore
// carries its own value for attribute 693, 2316 instead of 2034.
void XMLAConnector::writeSessionCancelRequest() {
    writeMethodOpenTag(2128);
    XMLAUtils::printXMLOpenTag(entry(2065), m_requestStream);
    XMLAUtils::printXMLOpenTag(entry(2130), attributes({{693, 2316}}), m_requestStream);
    XMLAUtils::printXMLOpenTag(entry(2317), m_requestStream);
    // Written without escaping on the same ground as in writeSessionHeader.
    XMLAUtils::appendToStream(m_requestStream, m_sSessionId.c_str());
    XMLAUtils::printXMLCloseTag(entry(2317), m_requestStream);
    XMLAUtils::printXMLCloseTag(entry(2130), m_requestStream);
    XMLAUtils::printXMLCloseTag(entry(2065), m_requestStream);
    // An empty element stands where writeExecuteRequest puts its property list.
    XMLAUtils::printXMLSimpleTag(entry(2061), m_requestStream);
    XMLAUtils::printXMLCloseTag(entry(2128), m_requestStream);
}
