// The exception that carries the library's errors to the host: an integer code and ordered
// catalogue messages (catalogue name, id, parameters), or, for a server's native fault, a DOM
// tree of the server's own document. what() renders the messages, one per line, so a host, the
// command-line tool and the logs show sentences rather than numbers.
#pragma once

#include "quillet/platform/dom/BrimIDOM_Node.h"
#include "quillet/platform/base/BrimMessage.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/QuilletExport.h"

#include <vector>

class QUILLET_API VexException : public BrimThrowable {
public:
    explicit VexException(int nCode);

    // An exception whose first message is `message`.
    static VexException CreateException(int nCode, BrimMessageComponents& message);
    // An exception with one parameterless message of the named catalogue.
    static VexException CreateException(int nCode, const char* psCatalogue, unsigned nId);

    VexException& operator<<(const BrimMessageBase& message);
    void SetDOM(const BrimIDOM_Node& node) { m_dom = node; }

    const std::vector<BrimMessageBase>& getMessages() const { return m_vMessages; }
    const BrimIDOM_Node& getDOM() const { return m_dom; }

    // The messages rendered, joined by line feeds; an exception without messages says its code.
    std::string render() const override;
    BRIM_DECLARE_HURL

private:
    std::vector<BrimMessageBase> m_vMessages;
    BrimIDOM_Node m_dom;
};
