// The library's message catalogues: "xmlamsgs", the English texts of every error the library
// reports, and "Gorvmsgs", which holds the cancelled-query message. Exceptions carry only a
// catalogue name, a message id and parameters; these texts are what BrimMessage renders them
// with. The catalogues register themselves when the library is loaded; a program that links the
// library statically calls registerCatalogues (idempotent) so that the unit is linked in.
#pragma once

class XMLAMessages {
public:
    static void registerCatalogues();
};
