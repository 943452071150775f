// Catalogue messages: a catalogue name, a message id and ordered text parameters. Errors carry
// messages instead of ready-made texts, so that a host can read the id and the parameters and
// still show a sentence: render fills the catalogue text's placeholders from the parameters.
#pragma once

#include "quillet/platform/base/I18NString.h"
#include "quillet/platform/base/QuilletExport.h"

#include <cstdint>
#include <string>
#include <vector>

class QUILLET_API BrimMessageParm {
public:
    BrimMessageParm(const I18NString& value) : m_value(value) {}
    const I18NString& getValue() const { return m_value; }

private:
    I18NString m_value;
};

class QUILLET_API BrimMessageBase {
public:
    BrimMessageBase(const I18NString& catalogue, uint32_t nId) : m_sCatalogue(catalogue.toUTF8()), m_nId(nId) {}

    const std::string& getCatalogue() const { return m_sCatalogue; }
    uint32_t getId() const { return m_nId; }
    const std::vector<I18NString>& getParameters() const { return m_vParameters; }
    // The catalogue text with its placeholders filled (UTF-8). A message the catalogue lacks
    // renders as its catalogue, id and parameters, so nothing is lost.
    std::string render() const;

protected:
    std::string m_sCatalogue;
    uint32_t m_nId;
    std::vector<I18NString> m_vParameters;
};

class QUILLET_API BrimMessageComponents : public BrimMessageBase {
public:
    using BrimMessageBase::BrimMessageBase;
    BrimMessageComponents& operator<<(const BrimMessageParm& parameter) {
        m_vParameters.push_back(parameter.getValue());
        return *this;
    }
};

class QUILLET_API BrimMessage : public BrimMessageComponents {
public:
    BrimMessage(const I18NString& catalogue, uint32_t nId) : BrimMessageComponents(catalogue, nId) {}
};
