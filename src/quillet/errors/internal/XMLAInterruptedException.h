// The marker the Execute response handler throws, from inside a parse, when it sees at an
// element start that the caller has cancelled the query. The connector's message exchange
// catches it around each parse and carries out the cancel instead; it never reaches a host.
// It carries nothing: the cancel flag says all there is to say.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

class QUILLET_API XMLAInterruptedException {};
