// The opaque per-request context a host may hand to the library. The library never looks inside:
// it passes the pointer through factories, parsers, handlers, result arrays and log calls, and
// every one of them accepts null.
#pragma once

struct REQUEST_CONTEXT;
