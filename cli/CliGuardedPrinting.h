// What the printers of answers that arrive while they are parsed share: a failure of a printing
// step (Ctrl-C, an output that cannot be written, an answer the output cannot show) is kept and
// stops the request, and it is raised in place of the request's own error, the cancel that the
// stop caused.
#pragma once

#include <exception>

class CliGuardedPrinting {
public:
    // Runs the request that hands the answer to this printer.
    template <typename Request>
    void run(const Request& request) {
        try {
            request();
        } catch (...) {
            raiseFailure();
            throw;
        }
        raiseFailure();
    }

protected:
    // Runs one step of the printing; false once a step failed, which stops the request.
    template <typename Step>
    bool guarded(const Step& step) {
        if (m_pFailure) return false;
        try {
            step();
            return true;
        } catch (...) {
            m_pFailure = std::current_exception();
            return false;
        }
    }

private:
    void raiseFailure() const {
        if (m_pFailure) std::rethrow_exception(m_pFailure);
    }

    std::exception_ptr m_pFailure;
};
