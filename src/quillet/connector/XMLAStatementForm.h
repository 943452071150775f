// Which form of Execute suits a statement: those whose answer is a table by nature, which a
// server answers only in the tabular form (executeTabular), against the MDX statements whose
// answer is a dataset (execute). The quillet command chooses its request by it.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

#include <string_view>

// True for a drill-through (DRILLTHROUGH), a DAX query (EVALUATE, or DEFINE before one) and a
// query of the server's own tables (a SELECT whose FROM names "$SYSTEM." with a table after
// it), told by the first word after white space and comments, in any case, and for a SELECT
// by a word FROM that such a name follows; false for every other statement, and for one whose
// leading comments cannot be read for certain (isReadOnlyStatement's rule for comments). The
// rule reads words, not the statement's grammar: a SELECT that only names "$SYSTEM." after
// FROM inside a string or a bracketed name counts too, and gets the tabular form, which every
// statement can be answered in.
QUILLET_API bool xmlaIsTabularStatement(std::u16string_view statement);
