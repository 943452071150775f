/*
 * Settles whether a statement goes out as tabular: a forced form decides without looking at the
 * text, and only eByStatement has xmlaIsTabularStatement judge it.
 */
#include "CliExecuteForm.h"

#include "quillet/connector/XMLAStatementForm.h"
#include "quillet/platform/base/I18NString.h"

bool cliExecutesTabular(CliExecuteForm eForm, const std::string& sStatement) {
    switch (eForm) {
        case CliExecuteForm::eTabular:
            return true;
        case CliExecuteForm::eMultidimensional:
            return false;
        case CliExecuteForm::eByStatement:
            break;
    }
    return xmlaIsTabularStatement(I18NString(sStatement).units());
}
