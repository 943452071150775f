// quillet._native: the C++ side of the quillet Python package. The package's own modules
// (quillet/__init__.py) give it the Python idiom; this module only connects, runs requests with
// the GIL released and hands answers over as NumPy columns.
#include "PyCellSet.h"
#include "PyAnswerStream.h"
#include "PyConnection.h"
#include "PyErrors.h"

#include "quillet/lib/QuilletLifecycle.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

namespace py = pybind11;

// Runs once, when Python first imports the module. The name _native becomes part of the exported
// init function, so it must match the name of the built extension file. An exception thrown in
// this body makes the import fail.
PYBIND11_MODULE(_native, module) {
    module.doc() = "The C++ core of quillet; use the quillet package instead.";
    // Comes before the atexit registration, so the stop is registered only after the start has
    // returned. Python runs exit handlers last registered first, so handlers added later by other
    // code still find the library running.
    QuilletInitialize();
    // The library stays started while the interpreter runs; it is stopped at exit.
    py::module_::import("atexit").attr("register")(py::cpp_function([] { QuilletTerminate(); }));
    pyRegisterErrors();

    // Has no constructor for Python: instances come from Connection.execute, whose unique_ptr
    // passes ownership to the Python object. It is registered before Connection so that the
    // signatures pybind11 writes for execute can name the Python type.
    py::class_<PyCellSet>(module, "CellSet")
        .def("axes", &PyCellSet::axes)
        .def("cell_count", &PyCellSet::cellCount)
        .def("cell_properties", &PyCellSet::cellProperties)
        .def("cell_column", &PyCellSet::cellColumn);

    // Also without a constructor; stream and stream_tabular create it.
    py::class_<PyAnswerStream>(module, "AnswerStream")
        .def("axes", &PyAnswerStream::axes)
        .def("next_batch", &PyAnswerStream::nextBatch)
        .def("close", &PyAnswerStream::close);

    // Python's names are tied to the lambda's parameters by position alone, so both lists must
    // keep the same order: swapping two strings in one of them would still compile. No argument
    // has a default, so the caller passes all thirteen, and the defaults in PyConnectOptions are
    // overwritten each time.
    py::class_<PyConnection>(module, "Connection")
        .def(py::init([](const std::string& sUrl, const std::string& sCatalog, const std::string& sUser,
                         const std::string& sPassword, const std::string& sAuth, const std::string& sToken,
                         py::object tokenProvider, int nTimeout, int nRetries, const std::string& sCaFile,
                         bool bVerify, const std::string& sProxy, const std::string& sLocale) {
                 PyConnectOptions options;
                 options.sUrl = sUrl;
                 options.sCatalog = sCatalog;
                 options.sUser = sUser;
                 options.sPassword = sPassword;
                 options.sAuth = sAuth;
                 options.sToken = sToken;
                 // None is kept as a Python object here; the PyConnection constructor tests for it
                 // and then sets no provider.
                 options.tokenProvider = std::move(tokenProvider);
                 options.nTimeout = nTimeout;
                 options.nRetries = nRetries;
                 options.sCaFile = sCaFile;
                 options.bVerify = bVerify;
                 options.sProxy = sProxy;
                 options.sLocale = sLocale;
                 // Connecting happens inside this call, so Python gets either a connected object
                 // or an exception.
                 return std::make_unique<PyConnection>(options);
             }),
             py::arg("url"), py::arg("catalog"), py::arg("user"), py::arg("password"), py::arg("auth"),
             py::arg("token"), py::arg("token_provider"), py::arg("timeout"), py::arg("retries"),
             py::arg("cafile"), py::arg("verify"), py::arg("proxy"), py::arg("locale"))
        .def("discover", &PyConnection::discover)
        .def("execute", &PyConnection::execute)
        .def("execute_tabular", &PyConnection::executeTabular)
        // The stream keeps its connection alive.
        .def("stream", &PyConnection::stream, py::arg("statement"), py::arg("batch_cells"), py::keep_alive<0, 1>())
        .def("stream_tabular", &PyConnection::streamTabular, py::arg("statement"), py::arg("batch_rows"),
             py::keep_alive<0, 1>())
        .def("cancel", &PyConnection::cancel)
        .def("begin_session", &PyConnection::beginSession)
        .def("end_session", &PyConnection::endSession)
        .def_property_readonly("session_id", &PyConnection::sessionId)
        .def("close", &PyConnection::close)
        .def_property_readonly("is_open", &PyConnection::isOpen)
        .def_property_readonly("catalog", &PyConnection::catalog);
}
