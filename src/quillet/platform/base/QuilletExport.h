// Symbol export for the shared library. The build hides every symbol by default; classes and
// functions that a host program calls, and the platform types that appear in their signatures,
// are marked QUILLET_API so that they stay visible.
#pragma once

#if defined(_WIN32)
#if defined(QUILLET_BUILDING)
#define QUILLET_API __declspec(dllexport)
#else
#define QUILLET_API __declspec(dllimport)
#endif
#else
#define QUILLET_API __attribute__((visibility("default")))
#endif
