// The Python module's exceptions: the library's errors raised as the classes of quillet.errors
// (SoapFault with the server's code, string and detail, TimeoutError, Cancelled,
// ConnectionError, AuthorizationError, or Error), each with the library's code and messages.
#pragma once

// Registers the translation with pybind11; called once when the module loads.
void pyRegisterErrors();
