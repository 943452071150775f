"""The exceptions of quillet: every failure of a request is a quillet.Error.

Each carries the library's numeric ``code`` and its ``messages`` (the library's sentences, one
per message); ``str(error)`` shows them all.
"""

import builtins


class Error(Exception):
    """A request failed; ``code`` and ``messages`` say how."""

    code = 0
    messages = ()


class SoapFault(Error):
    """The server answered with a SOAP fault or an XMLA exception.

    ``faultcode`` and ``faultstring`` are the server's own; ``detail`` is what its fault's detail
    said (often the part a person needs, such as "MDX cube 'Salez' not found"), or empty.
    """

    faultcode = ""
    faultstring = ""
    detail = ""


class TimeoutError(Error, builtins.TimeoutError):
    """The request ran past the connection's time limit."""


class Cancelled(Error):
    """The request was cancelled (Connection.cancel from another thread)."""


class ConnectionError(Error, builtins.ConnectionError):
    """The server could not be reached, or the connection broke beyond the retries."""


class AuthorizationError(Error):
    """The server, or a proxy, refused the credentials (HTTP 401, 403 or 407)."""


class CellError:
    """A cell the server could not compute: its ``code`` stands where the value would."""

    __slots__ = ("code",)

    def __init__(self, code):
        self.code = code

    def __repr__(self):
        return "CellError(%d)" % self.code

    def __eq__(self, other):
        return isinstance(other, CellError) and other.code == self.code

    def __hash__(self):
        return hash(self.code)
