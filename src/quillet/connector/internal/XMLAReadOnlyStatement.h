// Tells whether an Execute or Prepare statement only reads, so that the request cycle may send
// it again after its answer was cut off: the server may already have run it, and a statement
// that changes data (UPDATE CUBE, COMMIT TRANSACTION, DDL, a SELECT INTO) must not run twice.
//
// The rule is kept simple and errs towards "it may write": after white space and comments
// ("--" and "//" to the end of the line, "/* */" not nested), the first word must be SELECT,
// WITH or DRILLTHROUGH in any case, a WITH must be followed by a SELECT, and no word of the
// statement, inside its strings, names and comments included, may be one of the words that
// start or carry a change (INTO, INSERT, UPDATE, DELETE, MERGE, CREATE, ALTER, DROP, ...);
// nothing but white space may follow a semicolon. Words are runs of letters. Anything the rule cannot read (a comment that opens another, one never closed, a first word
// of other characters) counts as a statement that may write.
#pragma once

#include <string_view>

bool isReadOnlyStatement(std::u16string_view statement);
