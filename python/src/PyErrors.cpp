/*
 * Turns the library's C++ exceptions into instances of the classes in quillet.errors. A translator
 * registered with pybind11 sorts each exception by its C++ type; a VexException is sorted further
 * by its code and carries its messages along. The Python class is looked up when an error is
 * raised, so the names used here must exist in that module.
 */
#include "PyErrors.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/platform/soap/PloverException.h"
#include "quillet/platform/trace/VexException.h"

#include <pybind11/pybind11.h>

#include <string>

namespace py = pybind11;

namespace {

// Both SoapFault codes give the same class, but raiseVex adds faultcode, faultstring and detail
// only for QUILLET_ERROR_SOAP_FAULT.
const char* classOfCode(int nCode) {
    switch (nCode) {
        case QUILLET_ERROR_SOAP_FAULT:
        case QUILLET_ERROR_SERVER:
            return "SoapFault";
        case QUILLET_ERROR_QUERY_TIMEOUT:
            return "TimeoutError";
        case QUILLET_ERROR_QUERY_CANCELLED:
            return "Cancelled";
        case QUILLET_ERROR_USER_NAME:
            return "AuthorizationError";
        default:
            return "Error";
    }
}

std::string rendered(const BrimMessageBase& message) {
    // This exception is never thrown; it serves to render one message by itself.
    VexException single(0);
    single << message;
    return single.render();
}

void raise(const char* psClass, int nCode, const std::string& sMessage, const py::dict& attributes) {
    py::object type = py::module_::import("quillet.errors").attr(psClass);
    py::object error = type(sMessage);
    error.attr("code") = nCode;
    for (const auto& item : attributes) error.attr(item.first) = item.second;
    // Sets Python's error indicator and returns normally, as pybind11 expects of a translator; no
    // C++ exception leaves here.
    PyErr_SetObject(type.ptr(), error.ptr());
}

void raiseVex(const VexException& e) {
    py::dict attributes;
    py::list messages;
    for (const BrimMessageBase& message : e.getMessages()) messages.append(rendered(message));
    attributes["messages"] = messages;
    const char* psClass = classOfCode(e.getCode());
    // A fault without messages skips this block, as front on an empty list is undefined.
    if (e.getCode() == QUILLET_ERROR_SOAP_FAULT && !e.getMessages().empty()) {
        // The fault message's parameters are the server's fault code and fault string; the
        // server's description of its detail follows as a message with that one parameter,
        // and the server's Error records as messages of four.
        const auto& parameters = e.getMessages().front().getParameters();
        attributes["faultcode"] = parameters.size() > 0 ? parameters[0].toUTF8() : std::string();
        attributes["faultstring"] = parameters.size() > 1 ? parameters[1].toUTF8() : std::string();
        std::string sDetail;
        // Takes the first non-empty text among the later messages with one parameter: parameter
        // counts of 2, 4, 1 give the third message's. Without one the detail is an empty string.
        for (size_t i = 1; i < e.getMessages().size() && sDetail.empty(); ++i) {
            const auto& detail = e.getMessages()[i].getParameters();
            if (detail.size() == 1) sDetail = detail[0].toUTF8();
        }
        attributes["detail"] = sDetail;
    }
    raise(psClass, e.getCode(), e.render(), attributes);
}

}  // namespace

void pyRegisterErrors() {
    py::register_exception_translator([](std::exception_ptr pError) {
        try {
            // Rethrowing is the way to learn the type. What no clause catches leaves the lambda,
            // and pybind11 tries its other translators, which is how a std::runtime_error becomes
            // RuntimeError.
            if (pError) std::rethrow_exception(pError);
        } catch (const VexException& e) {
            raiseVex(e);
        } catch (const PloverException& e) {
            raise("ConnectionError", e.getCode(), e.getText(), py::dict());
        } catch (const BrimThrowable& e) {
            raise("Error", e.getCode(), e.what(), py::dict());
        }
    });
}
