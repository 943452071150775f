"""quillet: an XML for Analysis (XMLA) client for OLAP servers, with answers as pandas DataFrames.

    import quillet
    with quillet.connect("http://olap.example:8080/xmla", catalog="Sales") as conn:
        cubes = conn.discover("MDSCHEMA_CUBES")
        frame = conn.execute("SELECT [Measures].Members ON 0, [Product].Children ON 1 "
                             "FROM [Sales]").to_frame()

Requests run in quillet's C++ library with the GIL released: other Python threads run while a
request waits, streams and parses. Ctrl-C cancels the running request and raises
KeyboardInterrupt; Connection.cancel does the same from another thread. A connection, and the
cell sets it returns, are for one thread at a time.
"""

from quillet import errors
from quillet._native import Connection as _NativeConnection
from quillet.cellset import CellSet, Member
from quillet.streams import CellStream, RowStream
from quillet.errors import (AuthorizationError, Cancelled, CellError, ConnectionError, Error, SoapFault,
                            TimeoutError)
from quillet.frames import rowset_frame

__all__ = ["connect", "Connection", "CellSet", "CellStream", "RowStream", "Member", "Error", "SoapFault", "TimeoutError", "Cancelled",
           "ConnectionError", "AuthorizationError", "CellError", "errors"]

AUTH_SCHEMES = ("basic", "negotiate", "ntlm", "bearer", "any")


def connect(url, catalog=None, user=None, password=None, auth="basic", token=None, token_provider=None,
            timeout=None, retries=1, cafile=None, verify=True, proxy=None, locale=None):
    """Connects to the XMLA service at ``url`` and returns a Connection.

    catalog: the catalog later requests use (None: the server's default).
    user, password: HTTP Basic credentials (auth="basic"), or NTLM's ("DOMAIN\\\\user").
    auth: "basic", "negotiate" (Kerberos, from the ticket cache the environment names),
        "ntlm" or "bearer" (an OAuth 2 access token: ``token``, or ``token_provider``, a
        callable taking ``refresh`` (bool) and returning a token, asked again once when the
        server refuses the one it has), or "any" (the scheme the server's challenge offers).
    timeout: seconds a request may take (None: no limit); retries: how many more attempts a
        request makes after a broken connection (only for requests that read).
    cafile: PEM file of the certificate authorities to trust for https; verify=False accepts any
        certificate (test servers only). proxy: "http://proxy:3128" (None: the environment's).
    locale: a locale name sent with every request ("de-DE").
    """
    if auth not in AUTH_SCHEMES:
        raise ValueError("auth must be one of %s, not %r" % (", ".join(AUTH_SCHEMES), auth))
    native = _NativeConnection(url=url, catalog=catalog or "", user=user or "", password=password or "",
                               auth=auth, token=token or "", token_provider=token_provider,
                               timeout=int(timeout or 0), retries=int(retries), cafile=cafile or "",
                               verify=bool(verify), proxy=proxy or "", locale=locale or "")
    return Connection(native)


class Connection:
    """A connection to one XMLA server, made by quillet.connect; a context manager that closes
    the connection on exit. For one thread at a time; cancel() may come from any thread."""

    def __init__(self, native):
        self._native = native

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    @property
    def closed(self):
        """True once the connection is closed."""
        return not self._native.is_open

    @property
    def catalog(self):
        """The catalog the requests use ("" for the server's default)."""
        return self._native.catalog

    def discover(self, rowset, **restrictions):
        """Runs an XMLA Discover of ``rowset`` (any rowset the server has, by its name in any
        case: "MDSCHEMA_CUBES", "dbschema_tables", "MDSCHEMA_KPIS", ...) with restrictions given
        as keywords (CUBE_NAME="Sales") and returns its rows as a pandas DataFrame (a list of
        dicts when pandas is not installed): one column per rowset column, typed by its values,
        NULL as missing. A rowset the server does not have raises its SoapFault."""
        return rowset_frame(self._native.discover(rowset.upper(), restrictions))

    def execute(self, statement):
        """Runs an MDX statement and returns its CellSet."""
        return CellSet(self._native.execute(statement))

    def stream(self, statement, batch_cells=65536):
        """Runs an MDX statement and returns a CellStream: its axes at once, its cells in
        batches of batch_cells while the answer streams in, so that an answer of any size needs
        only the memory of a few batches."""
        if batch_cells < 1:
            raise ValueError("batch_cells must be at least 1, not %r" % (batch_cells,))
        return CellStream(self._native.stream(statement, batch_cells))

    def stream_tabular(self, statement, batch_rows=65536):
        """Runs a statement in the tabular form (as execute_tabular) and returns a RowStream:
        its rows in batches of batch_rows while the answer streams in, for a drill-through or
        an EVALUATE too large to hold."""
        if batch_rows < 1:
            raise ValueError("batch_rows must be at least 1, not %r" % (batch_rows,))
        return RowStream(self._native.stream_tabular(statement, batch_rows))

    def begin_session(self):
        """Begins an XMLA session: later requests run within it (the server keeps their state,
        and cancel() then also asks the server to stop). A session the server forgot is begun
        anew once for a request that reads."""
        self._native.begin_session()

    def end_session(self):
        """Ends the session (nothing without one)."""
        self._native.end_session()

    @property
    def session_id(self):
        """The open session's id, "" without one."""
        return self._native.session_id

    def execute_tabular(self, statement):
        """Runs a statement in the tabular form and returns its rows as a DataFrame (a list of
        dicts without pandas): an MDX SELECT or DRILLTHROUGH as a table, a DAX EVALUATE or a
        query of the server's own tables ($SYSTEM...), with the column names the server gave
        ("[Measures].[Unit Sales]") and the types of its schema."""
        return rowset_frame(self._native.execute_tabular(statement))

    def cancel(self):
        """Cancels the request running on this connection (safe from any thread); it ends with
        quillet.Cancelled."""
        self._native.cancel()

    def close(self):
        """Closes the connection; further requests fail."""
        self._native.close()
