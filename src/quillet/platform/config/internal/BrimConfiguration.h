// The process's configuration service: where installation settings come from. The library asks
// it for two things: resolvePath turns a relative path such as the logs directory's "../logs"
// into a full one, against a base directory the host can set (the current directory by
// default); getConfigurationElement gives a top-level element of the configuration file, from
// which the connector reads items such as its internal dispatcher address.
//
// The configuration file is an XML document whose root element's children are the top-level
// elements. It is named by the host (setConfigurationFile) or, failing that, by the environment
// variable QUILLET_CONFIG; with neither, nothing is configured and every lookup answers the
// null element. The file is read at each lookup, so a changed file is seen by the next one and
// each element keeps its own copy of the document alive.
#pragma once

#include "quillet/platform/dom/BrimIDOM_Element.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/platform/base/QuilletExport.h"

#include <string>

enum BrimConfigurationErrors : int {
    BRIM_CONFIGURATION_UNREADABLE = 1,
    BRIM_CONFIGURATION_MALFORMED = 2
};

// A configuration file is named but cannot be read or is not a well-formed document.
class QUILLET_API BrimConfigurationException : public BrimThrowable {
public:
    BrimConfigurationException(int nCode, std::string sText) : BrimThrowable(nCode, std::move(sText)) {}
    BRIM_DECLARE_HURL
};

class QUILLET_API IBrimConfiguration {
public:
    virtual ~IBrimConfiguration();

    // A relative path joined to the base directory, lexically normalised ("a/../b" becomes
    // "b"); an absolute path comes back unchanged. Paths are UTF-8.
    virtual I18NString resolvePath(const I18NString& path) = 0;
    // The nIndex-th (from 0) child of the configuration file's root element that is named
    // psName, or the null element. Raises BrimConfigurationException for a named file that
    // cannot be read or parsed.
    virtual BrimIDOM_Element getConfigurationElement(const char* psName, int nIndex) = 0;

    // Relative base directories are taken against the current directory now; an empty one
    // restores the default, the current directory at each resolvePath.
    virtual void setBaseDirectory(const I18NString& directory) = 0;
    // An empty path goes back to the environment variable.
    virtual void setConfigurationFile(const I18NString& path) = 0;
};

class QUILLET_API BrimConfigurationFactory {
public:
    BrimConfigurationFactory() = delete;
    // The one service of the process; safe to use from several threads.
    static IBrimConfiguration& getInstance();
};
