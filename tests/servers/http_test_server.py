#!/usr/bin/env python3
"""Scripted HTTP/1.1 test server for the SOAP transport's integration tests.

Binds 127.0.0.1 (or the address of --host, such as ::1) on a free port and prints the port as
its first line of standard output (and into --port-file when given). When the address cannot be
bound on this machine, the first line is "unavailable: " and the reason, and the server ends. It stops by itself after --lifetime seconds and on SIGTERM.
Python standard library only.

What an answer looks like is chosen per request by its scenario: the request path and query,
or, when present, the X-Test-Scenario request header (same "path?query" form), so that one
client session can ask for a different behaviour on every request.

Scenarios (paths):
  /fixture/<file>     replay a fixture .http file (status line, headers, body); <file> is a path
                      under --fixtures (default tests/fixtures), e.g. mondrian/01_discover_datasources.http
  /status/<code>      a short answer with that status and its standard reason phrase
  /large?mb=50        a generated MDDataSet-like answer of about that many MiB, produced while
                      it is sent; fixed-width cells so the size is known up front. Answer headers
                      X-Cell-Count and X-Body-Length tell the client what to expect.
  /multipart          multipart/related answer: the envelope part, then attachments
                      attachments=plain,gzip (one per item; gzip parts carry Content-Encoding)
                      rows=N (rows per attachment, default 3), envelope=<fixture path>,
                      preamble=1 (text before the first boundary),
                      malformed=noclose|noboundary
  /xmla               an XMLA service for connector tests. The data-sources Discover (a body naming
                      DISCOVER_DATASOURCES) always gets that fixture, untouched by any option; every
                      other request gets, by its SOAPAction, the fixture named by discover=, execute=,
                      prepare= or cancel= (defaults: mondrian/03_mdschema_cubes.http,
                      mondrian/20_execute_md_tuple_2axes_slicer_content_data.http, the cubes fixture, a
                      small empty envelope). A fixture ending in .xml is a bare body answered 200 text/xml.
                      attachments=rowset,gzip,utf16 (one per item; each a one-row rowset whose CATALOG_NAME
                      is "attachment N"; gzip parts carry Content-Encoding, utf16 parts are UTF-16 text)
                      attachment_id=TEXT  the Content-ID of every attachment (default <attachmentN@...>),
                                  sent as Latin-1 bytes
                      truncate=N  the body is cut to N bytes, and the answer says that length
                      cut=TEXT    the body stops right after the first TEXT (at once when absent), the
                                  connection closes, and the client sees an answer cut short
                      first=N     cut and the options below apply only to the first N such requests
                                  on this path; later ones are answered in full (status, reason,
                                  stall, drip, reset, close, cut, truncate, break, hang, frame, garble,
                                  large)
                      large=MB    a Discover or an Execute gets the generated answer of /large?mb=MB
                                  instead; with axes=2 its cells lie on a grid of two axes
                      faultdetail=KB  a Discover or an Execute gets a SOAP Fault shaped as Mondrian's
                                  (generic fault string, Mondrian's own error record in the detail)
                                  whose description is a syntax error followed by KB KiB of stack
                                  trace
                      perrequest=1  the RequestId header of each request, when present, adds options
                                  of its own in the same form (RequestId: hang=status), so that one
                                  connection can ask for a different behaviour on every request
                      rowsets=1   a Discover of MDSCHEMA_KPIS, MDSCHEMA_MEASUREGROUPS,
                                  MDSCHEMA_MEASUREGROUP_DIMENSIONS or DISCOVER_XML_METADATA (rowsets
                                  Mondrian lacks) gets that rowset of a small FoodMart-like catalog,
                                  with the rows that match the request's restrictions
  /encoded            a body compressed by the server itself, whatever the request offered:
                      fixture=<fixture path> (default mondrian/01_discover_datasources.http), or
                      mb=N for a generated answer of N MiB whose cells are all the same (so it
                      compresses some 250-fold; compressed while it is sent),
                      coding=gzip|deflate|rawdeflate|br (rawdeflate: deflate without its zlib
                      wrapper, as some servers send it; br: the plain body merely labelled br),
                      members=2 (gzip: two gzip members one after the other),
                      damage=truncate|corrupt (the compressed stream stops at its middle, or
                      bytes in its middle are garbled, while the framing says all is well),
                      short=length|chunked (the connection closes before the body ends: 1000 bytes
                      short of its Content-Length, or before the last chunk)
  /session            /xmla with explicit sessions: a request with a BeginSession header is
                      answered by the data-sources fixture with a Session header naming a new id
                      (id=TEXT: that id instead, sent as it stands; id=- an empty one); one with a Session header must
                      name a session begun and not ended, else it gets a fault saying the session is
                      unknown; the answer echoes the header (answers that are no fixture excepted);
                      EndSession ends the session. expire=N: the Nth request within any session gets a
                      fault saying the session expired, and the session ends (expire=all: every request
                      within a session gets it). An Execute holding the
                      Cancel command gets the small envelope. Other requests are answered as /xmla.
  /__requests         GET: the recorded requests as JSON (for people debugging a test)

Options valid for every scenario (query parameters):
  auth=bearer|ntlm|basic  the request must authenticate first (see http_auth.py for the options)
  status=N, reason=TEXT   override the status line
  chunked=1               chunked transfer coding instead of Content-Length
  gzip=1                  Content-Encoding: gzip for the whole body (implies chunked for /large)
  stall=MS                wait before the first byte of the answer (ends early when the client leaves)
  drip=BYTES:MS           send the body in pieces of BYTES with MS between them
  reset=BYTES             send BYTES of the body, then reset the connection (TCP RST)
  close=1                 Connection: close after this answer
  break=POINT             reset the connection (TCP RST) at POINT, after a pause that lets the
                          client take in what came before it; POINT is one of
                            status      before the status line
                            headers     after the status line and the first header field
                            envelope    in the middle of the SOAP envelope (the whole body when
                                        the answer is not multipart)
                            attachment  in the middle of the first attachment (multipart only)
  hang=POINT              stop sending at POINT and wait until the client leaves (at most
                          HANG_SECONDS), then close the connection
  frame=long|short|unterminated
                          wrong framing: a Content-Length 1000 bytes longer than the body (the
                          connection closes after the body), a Content-Length of half the body (all
                          of it is sent, the rest lands on the kept connection), or chunks without
                          the last, empty one (the connection closes instead)
  garble=1                with gzip=1: bytes in the middle of the compressed body are garbled
  encoding=NAME           the answer is labelled Content-Encoding NAME, its body left as it is
  location=URL            a Location field (for a redirect status)
  authenticate=A|B        one WWW-Authenticate field per item (Proxy-Authenticate under status 407)
                          (/xmla: these three also apply only to the first= requests)
  fillers=N:MS            N header fields "X-Filler-<i>: <i>" right after the status line, in groups of
                          100 with MS between groups, then the answer as it would have been; N=0
                          sends them without end (until the client leaves)

Every request is recorded before its answer is sent. With --record-dir each one is written as
<dir>/<seq>.request (seq from 1, four digits), atomically: a line "connection: <id>" naming the
TCP connection it came on (equal ids mean keep-alive reuse), a line "request: <request line>",
the headers as "Name: value" lines, an empty line, then the body bytes exactly as received.

TLS: --tls-cert and --tls-key serve HTTPS with that certificate chain and key; with
--tls-client-ca the server asks for a client certificate and accepts only one that authority
signed.
"""

import argparse
import gzip
import html
import http
import itertools
import json
import re
import os
import select
import signal
import socket
import ssl
import struct
import sys
import threading
import time
import urllib.parse
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import http_auth

SCENARIO_HEADER = "X-Test-Scenario"
BOUNDARY = "quillet-part-boundary-7f3a"
ENVELOPE_CONTENT_ID = "<envelope@quillet.test>"

LARGE_HEAD = (
    b'<?xml version="1.0" encoding="UTF-8"?>\n'
    b'<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">\n'
    b"<SOAP-ENV:Body>\n"
    b'<ExecuteResponse xmlns="urn:schemas-microsoft-com:xml-analysis"><return>\n'
    b'<root xmlns="urn:schemas-microsoft-com:xml-analysis:mddataset" '
    b'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
    b'xmlns:xsd="http://www.w3.org/2001/XMLSchema">\n'
    b"<CellData>\n"
)
LARGE_TAIL = b"</CellData>\n</root>\n</return></ExecuteResponse>\n</SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n"
# Fixed width, so the body length follows from the cell count.
LARGE_CELL = (
    '<Cell CellOrdinal="{0:09d}"><Value xsi:type="xsd:double">{1:09d}.25</Value>'
    "<FmtValue>{1:09d}.25</FmtValue><FormatString>Standard</FormatString></Cell>\n"
)
LARGE_CELL_SIZE = len(LARGE_CELL.format(0, 0))
LARGE_CELLS_PER_BLOCK = 512
LARGE_WIDTH = 1000

SMALL_ENVELOPE = (
    b'<?xml version="1.0" encoding="UTF-8"?>\n'
    b'<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">'
    b"<SOAP-ENV:Body><Answer/></SOAP-ENV:Body></SOAP-ENV:Envelope>\n"
)


def attachment_content(number, rows):
    """The decoded text of attachment `number`; the tests build the same text to compare."""
    body = "".join("<row>%d.%d</row>" % (number, r) for r in range(rows))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<Attachment number="%d">%s</Attachment>\n'
            % (number, body)).encode("utf-8")


class Answer:
    """Status, headers and a body given as an iterable of byte blocks (length may be unknown)."""

    def __init__(self, status, reason, headers, blocks, length):
        self.status = status
        self.reason = reason
        self.headers = headers
        self.blocks = blocks
        self.length = length


def fixture_path(directory, name):
    root = os.path.realpath(directory)
    path = os.path.realpath(os.path.join(root, name))
    if not path.startswith(root + os.sep):
        raise ValueError("fixture outside the fixtures directory")
    return path


def fixture_head(head):
    """The status, reason and headers of a fixture's head (the framing headers left out)."""
    lines = head.decode("latin-1").split("\r\n")
    _, code, reason = (lines[0].split(" ", 2) + [""])[:3]
    framing = {"transfer-encoding", "content-length", "content-encoding", "connection", "date"}
    headers = []
    for line in lines[1:]:
        name_, _, value = line.partition(":")
        if name_.strip().lower() not in framing:
            headers.append((name_.strip(), value.strip()))
    return int(code), reason, headers


def read_fixture(directory, name):
    with open(fixture_path(directory, name), "rb") as f:
        data = f.read()
    head, _, body = data.partition(b"\r\n\r\n")
    return fixture_head(head) + (body,)


def stream_fixture(directory, name):
    """The /fixture/ answer, its body read from the file block by block while it is sent, so that a
    large fixture's first bytes go out at once."""
    path = fixture_path(directory, name)
    with open(path, "rb") as f:
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = f.read(4096)
            if not chunk:
                break
            head += chunk
    head, separator, _ = head.partition(b"\r\n\r\n")
    offset = len(head) + len(separator)

    def blocks():
        with open(path, "rb") as f:
            f.seek(offset)
            for block in iter(lambda: f.read(1 << 20), b""):
                yield block
    status, reason, headers = fixture_head(head)
    return Answer(status, reason, headers, blocks(), os.path.getsize(path) - offset)


def large_axes(cells):
    """OlapInfo and Axes of a grid that holds the cells: LARGE_WIDTH columns, rows enough."""
    def axis(name, hierarchy, count):
        tuples = "".join('<Tuple><Member Hierarchy="%s"><UName>[%s].[%d]</UName></Member></Tuple>' % (hierarchy, hierarchy, n)
                         for n in range(count))
        return '<Axis name="%s"><Tuples>%s</Tuples></Axis>' % (name, tuples)

    def info(name, hierarchy):
        return ('<AxisInfo name="%s"><HierarchyInfo name="%s"><UName name="[%s].[MEMBER_UNIQUE_NAME]"/>'
                "</HierarchyInfo></AxisInfo>" % (name, hierarchy, hierarchy))

    rows = (cells + LARGE_WIDTH - 1) // LARGE_WIDTH
    return ("<OlapInfo><AxesInfo>%s%s</AxesInfo><CellInfo><Value name=\"VALUE\"/>"
            "<FmtValue name=\"FORMATTED_VALUE\"/></CellInfo></OlapInfo><Axes>%s%s</Axes>\n"
            % (info("Axis0", "Column"), info("Axis1", "Row"), axis("Axis0", "Column", LARGE_WIDTH),
               axis("Axis1", "Row", rows))).encode("ascii")


def large_answer(mib, with_axes=False):
    """About mib MiB of cells with ascending ordinals; with_axes puts them on a grid of two axes
    (without, the answer declares no axes and only its first cell lies in the cell space)."""
    target = int(float(mib) * 1024 * 1024)
    cells = max(1, (target - len(LARGE_HEAD) - len(LARGE_TAIL) + LARGE_CELL_SIZE - 1) // LARGE_CELL_SIZE)
    head = LARGE_HEAD.replace(b"<CellData>", large_axes(cells) + b"<CellData>") if with_axes else LARGE_HEAD
    length = len(head) + cells * LARGE_CELL_SIZE + len(LARGE_TAIL)

    def blocks():
        yield head
        for start in range(0, cells, LARGE_CELLS_PER_BLOCK):
            end = min(cells, start + LARGE_CELLS_PER_BLOCK)
            yield "".join(LARGE_CELL.format(i, (i * 7919) % 1000000000) for i in range(start, end)).encode("ascii")
        yield LARGE_TAIL

    headers = [("Content-Type", "text/xml; charset=utf-8"),
               ("X-Cell-Count", str(cells)), ("X-Body-Length", str(length))]
    return Answer(200, "OK", headers, blocks(), length)


def multipart_body(envelope, attachments, preamble=False, closed=True, content_id=None):
    """The envelope part, then one part per (content, gzipped) attachment, framed by BOUNDARY."""
    parts = [b"This is a multi-part message in MIME format.\r\n"] if preamble else []
    parts.append(("--%s\r\nContent-Type: text/xml; charset=utf-8\r\nContent-ID: %s\r\n\r\n"
                  % (BOUNDARY, ENVELOPE_CONTENT_ID)).encode("ascii") + envelope)
    for number, (content, gzipped) in enumerate(attachments, start=1):
        attachment_id = content_id if content_id is not None else "<attachment%d@quillet.test>" % number
        head = "\r\n--%s\r\nContent-Type: text/xml\r\nContent-ID: %s\r\n" % (BOUNDARY, attachment_id)
        if gzipped:
            head += "Content-Encoding: gzip\r\n"
            content = gzip.compress(content)
        parts.append(head.encode("latin-1") + b"\r\n" + content)
    if closed:
        parts.append(("\r\n--%s--\r\n" % BOUNDARY).encode("ascii"))
    return b"".join(parts)


def multipart_content_type(with_boundary=True):
    content_type = 'multipart/related; type="text/xml"; start="%s"' % ENVELOPE_CONTENT_ID
    if with_boundary:
        content_type += '; boundary="%s"' % BOUNDARY
    return content_type


def multipart_answer(query, fixtures):
    envelope = SMALL_ENVELOPE
    if "envelope" in query:
        envelope = read_fixture(fixtures, query["envelope"])[3]
    rows = int(query.get("rows", "3"))
    kinds = [k for k in query.get("attachments", "plain").split(",") if k]
    malformed = query.get("malformed", "")
    attachments = [(attachment_content(number, rows), kind == "gzip") for number, kind in enumerate(kinds, start=1)]
    body = multipart_body(envelope, attachments, query.get("preamble") == "1", malformed != "noclose")
    return Answer(200, "OK", [("Content-Type", multipart_content_type(malformed != "noboundary"))], [body], len(body))


XMLA_DATASOURCES = "mondrian/01_discover_datasources.http"
XMLA_DEFAULTS = {
    "Discover": "mondrian/03_mdschema_cubes.http",
    "Execute": "mondrian/20_execute_md_tuple_2axes_slicer_content_data.http",
    "Prepare": "mondrian/03_mdschema_cubes.http",
}
# The per-request options of send_answer that first= limits, besides cut.
XMLA_LIMITED_OPTIONS = ("status", "reason", "stall", "drip", "reset", "close", "cut", "truncate",
                        "break", "hang", "frame", "garble", "large", "fillers")
XMLA_LIMITED_OPTIONS += ("encoding", "location", "authenticate")
FAULT_POINTS = ("status", "headers", "envelope", "attachment")
HANG_SECONDS = 60


def rowset_attachment(number, encoding="UTF-8"):
    return ('<?xml version="1.0" encoding="%s"?>\n<root xmlns="urn:schemas-microsoft-com:xml-analysis:rowset">'
            "<row><CATALOG_NAME>attachment %d</CATALOG_NAME></row></root>\n" % (encoding, number)).encode(encoding)


ROWSET_NAMESPACE = "urn:schemas-microsoft-com:xml-analysis:rowset"
ENGINE_NAMESPACE = "http://schemas.microsoft.com/analysisservices/2003/engine"
# The database definition DISCOVER_XML_METADATA answers with: a document of its own in the
# METADATA column, with namespaces, attributes, escaped text and a CDATA section.
XML_METADATA_DATABASE = (
    '<Database xmlns="%s" xmlns:ddl2="%s/2" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
    "<ID>FoodMart</ID><Name>FoodMart</Name><Description>Sales &amp; inventory</Description>"
    '<Cubes><Cube><ID>Sales</ID><Name>Sales</Name><MeasureGroups><MeasureGroup ddl2:Visible="true">'
    "<ID>Sales</ID><Name>Sales</Name></MeasureGroup></MeasureGroups></Cube></Cubes>"
    "<Annotations><Annotation><Name>note</Name><Value><![CDATA[cost < price]]></Value></Annotation>"
    '</Annotations><ddl2:Owner xsi:nil="true"/></Database>' % (ENGINE_NAMESPACE, ENGINE_NAMESPACE))
# Rowsets of the catalog by RequestType: the columns in order with their types, then the rows,
# each a list of (column, content) with the content as it goes into the answer. A column a row
# leaves out is NULL. Restrictions select rows by a column's text, or by the key a row names
# under "keys".
SCRIPTED_ROWSETS = {
    "MDSCHEMA_KPIS": {
        "columns": [("CATALOG_NAME", "string"), ("SCHEMA_NAME", "string"), ("CUBE_NAME", "string"),
                    ("MEASUREGROUP_NAME", "string"), ("KPI_NAME", "string"), ("KPI_CAPTION", "string"),
                    ("KPI_DESCRIPTION", "string"), ("KPI_DISPLAY_FOLDER", "string"), ("KPI_VALUE", "string"),
                    ("KPI_GOAL", "string"), ("KPI_STATUS", "string"), ("KPI_TREND", "string"),
                    ("KPI_STATUS_GRAPHIC", "string"), ("KPI_TREND_GRAPHIC", "string"), ("KPI_WEIGHT", "string"),
                    ("KPI_CURRENT_TIME_MEMBER", "string"), ("KPI_PARENT_KPI_NAME", "string"),
                    ("SCOPE", "int"), ("ANNOTATIONS", "string")],
        "rows": [
            [("CATALOG_NAME", "FoodMart"), ("CUBE_NAME", "Sales"), ("MEASUREGROUP_NAME", "Sales"),
             ("KPI_NAME", "Profit Margin"), ("KPI_CAPTION", "Profit Margin"),
             ("KPI_DESCRIPTION", "Profit &amp; loss against sales"), ("KPI_DISPLAY_FOLDER", "Finance\\Margins"),
             ("KPI_VALUE", "[Measures].[Profit Margin Value]"), ("KPI_GOAL", "[Measures].[Profit Margin Goal]"),
             ("KPI_STATUS", "[Measures].[Profit Margin Status]"), ("KPI_STATUS_GRAPHIC", "Traffic Light"),
             ("SCOPE", "1")],
            [("CATALOG_NAME", "FoodMart"), ("CUBE_NAME", "Sales"), ("MEASUREGROUP_NAME", "Sales"),
             ("KPI_NAME", "Growth"), ("KPI_CAPTION", "Growth"), ("KPI_VALUE", "[Measures].[Growth Value]"),
             ("KPI_TREND", "[Measures].[Growth Trend]"), ("KPI_TREND_GRAPHIC", "Standard Arrow"),
             ("KPI_WEIGHT", "[Measures].[Growth Weight]"),
             ("KPI_CURRENT_TIME_MEMBER", "[Time].[1997].[Q4]"), ("KPI_PARENT_KPI_NAME", "Profit Margin"),
             ("SCOPE", "2")],
        ],
    },
    "MDSCHEMA_MEASUREGROUPS": {
        "columns": [("CATALOG_NAME", "string"), ("SCHEMA_NAME", "string"), ("CUBE_NAME", "string"),
                    ("MEASUREGROUP_NAME", "string"), ("DESCRIPTION", "string"), ("IS_WRITE_ENABLED", "boolean"),
                    ("MEASUREGROUP_CAPTION", "string")],
        "rows": [
            [("CATALOG_NAME", "FoodMart"), ("CUBE_NAME", "Sales"), ("MEASUREGROUP_NAME", "Sales"),
             ("DESCRIPTION", "Sales fact, one row per sale"), ("IS_WRITE_ENABLED", "false"),
             ("MEASUREGROUP_CAPTION", "Sales")],
            [("CATALOG_NAME", "FoodMart"), ("CUBE_NAME", "Warehouse"), ("MEASUREGROUP_NAME", "Inventory"),
             ("IS_WRITE_ENABLED", "true"), ("MEASUREGROUP_CAPTION", "Inventory &lt;stock&gt;")],
        ],
    },
    "MDSCHEMA_MEASUREGROUP_DIMENSIONS": {
        "columns": [("CATALOG_NAME", "string"), ("SCHEMA_NAME", "string"), ("CUBE_NAME", "string"),
                    ("MEASUREGROUP_NAME", "string"), ("MEASUREGROUP_CARDINALITY", "string"),
                    ("DIMENSION_UNIQUE_NAME", "string"), ("DIMENSION_CARDINALITY", "string"),
                    ("DIMENSION_IS_VISIBLE", "boolean"), ("DIMENSION_IS_FACT_DIMENSION", "boolean"),
                    ("DIMENSION_PATH", "rowset"), ("DIMENSION_GRANULARITY", "string")],
        "rows": [
            [("CATALOG_NAME", "FoodMart"), ("CUBE_NAME", "Sales"), ("MEASUREGROUP_NAME", "Sales"),
             ("MEASUREGROUP_CARDINALITY", "MANY"), ("DIMENSION_UNIQUE_NAME", "[Customers]"),
             ("DIMENSION_CARDINALITY", "ONE"), ("DIMENSION_IS_VISIBLE", "true"),
             ("DIMENSION_IS_FACT_DIMENSION", "false"), ("DIMENSION_GRANULARITY", "[Customers].[Customer]")],
            # A reference dimension: its path is a nested rowset, one element per dimension.
            [("CATALOG_NAME", "FoodMart"), ("CUBE_NAME", "Sales"), ("MEASUREGROUP_NAME", "Sales"),
             ("MEASUREGROUP_CARDINALITY", "MANY"), ("DIMENSION_UNIQUE_NAME", "[Region]"),
             ("DIMENSION_CARDINALITY", "ONE"), ("DIMENSION_IS_VISIBLE", "true"),
             ("DIMENSION_IS_FACT_DIMENSION", "false"),
             ("DIMENSION_PATH", "<MeasureGroupDimension>[Customers]</MeasureGroupDimension>"),
             ("DIMENSION_PATH", "<MeasureGroupDimension>[Store]</MeasureGroupDimension>"),
             ("DIMENSION_GRANULARITY", "[Region].[Sales Region]")],
            [("CATALOG_NAME", "FoodMart"), ("CUBE_NAME", "Warehouse"), ("MEASUREGROUP_NAME", "Inventory"),
             ("MEASUREGROUP_CARDINALITY", "MANY"), ("DIMENSION_UNIQUE_NAME", "[Store]"),
             ("DIMENSION_CARDINALITY", "ONE"), ("DIMENSION_IS_VISIBLE", "false"),
             ("DIMENSION_IS_FACT_DIMENSION", "false"), ("DIMENSION_GRANULARITY", "[Store].[Store Name]")],
        ],
    },
    "DISCOVER_XML_METADATA": {
        "columns": [("METADATA", "string")],
        "rows": [[("METADATA", XML_METADATA_DATABASE), ("keys", {"DatabaseID": "FoodMart"})]],
    },
}


def scripted_rowset(request_body):
    """The answer to a Discover of one of SCRIPTED_ROWSETS, or None for another request."""
    found = re.search(rb"<RequestType>([A-Z_]+)</RequestType>", request_body)
    rowset = SCRIPTED_ROWSETS.get(found.group(1).decode("ascii")) if found else None
    if rowset is None:
        return None
    listed = re.search(rb"<RestrictionList>(.*?)</RestrictionList>", request_body, re.S)
    restrictions = [(name.decode("utf-8"), html.unescape(value.decode("utf-8")))
                    for name, value in re.findall(rb"<(\w+)>([^<]*)</\1>", listed.group(1) if listed else b"")]

    def matches(row):
        keys = dict(row).get("keys", {})
        for name, value in restrictions:
            texts = [html.unescape(re.sub("<[^>]*>", "", content)) for column, content in row if column == name]
            if name in keys:
                texts.append(keys[name])
            if texts and value not in texts:
                return False
        return True

    schema = "".join('<xsd:element name="%s" type="xsd:%s" minOccurs="0"/>' % (name, kind)
                     if kind != "rowset" else '<xsd:element name="%s" minOccurs="0" maxOccurs="unbounded"/>' % name
                     for name, kind in rowset["columns"])
    rows = "".join("<row>%s</row>" % "".join("<%s>%s</%s>" % (column, content, column)
                                             for column, content in row if column != "keys")
                   for row in rowset["rows"] if matches(row))
    body = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"><SOAP-ENV:Body>'
            '<DiscoverResponse xmlns="urn:schemas-microsoft-com:xml-analysis"><return>'
            '<root xmlns="%s" xmlns:xsd="http://www.w3.org/2001/XMLSchema">'
            '<xsd:schema targetNamespace="%s"><xsd:complexType name="row"><xsd:sequence>%s</xsd:sequence>'
            "</xsd:complexType></xsd:schema>%s</root></return></DiscoverResponse></SOAP-ENV:Body>"
            "</SOAP-ENV:Envelope>\n" % (ROWSET_NAMESPACE, ROWSET_NAMESPACE, schema, rows)).encode("utf-8")
    return Answer(200, "OK", [("Content-Type", "text/xml")], [body], len(body))


def xmla_answer(fixtures, name, query):
    """The answer to one XMLA request from the fixture `name` (None: the small envelope)."""
    if name is None:
        status, reason, headers, body = 200, "OK", [("Content-Type", "text/xml")], SMALL_ENVELOPE
    elif name.endswith(".xml"):
        with open(fixture_path(fixtures, name), "rb") as f:
            status, reason, headers, body = 200, "OK", [("Content-Type", "text/xml")], f.read()
    else:
        status, reason, headers, body = read_fixture(fixtures, name)
    if "truncate" in query:
        body = body[:int(query["truncate"])]
    kinds = [k for k in query.get("attachments", "").split(",") if k]
    if kinds:
        contents = [(rowset_attachment(n, "UTF-16" if kind == "utf16" else "UTF-8"), kind == "gzip")
                    for n, kind in enumerate(kinds, start=1)]
        body = multipart_body(body, contents,
                              content_id=query.get("attachment_id"))
        headers = [h for h in headers if h[0].lower() != "content-type"]
        headers.append(("Content-Type", multipart_content_type()))
    return Answer(status, reason, headers, [body], len(body))


def with_session_header(answer, session):
    """The answer with a Session header naming the session, when its body is known up front."""
    if isinstance(answer.blocks, list):
        block = (b'<SOAP-ENV:Header><Session xmlns="urn:schemas-microsoft-com:xml-analysis" SessionId="%s"/>'
                 % session)
        body = b"".join(answer.blocks)
        if b"<SOAP-ENV:Header>" in body:
            body = body.replace(b"<SOAP-ENV:Header>", block, 1)
        else:
            body = body.replace(b"<SOAP-ENV:Body>", block + b"</SOAP-ENV:Header><SOAP-ENV:Body>", 1)
        answer.blocks, answer.length = [body], len(body)
    return answer


def session_fault(text):
    """A SOAP Fault about the request's session."""
    body = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"><SOAP-ENV:Body>'
            "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client.Session</faultcode><faultstring>%s</faultstring>"
            "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>\n" % text).encode("utf-8")
    return Answer(500, "Internal Server Error", [("Content-Type", "text/xml")], [body], len(body))


def mondrian_fault(kib):
    """A Mondrian-shaped fault whose detail description runs on for `kib` KiB."""
    trace = "\n\tat mondrian.olap.Parser.parse(Parser.java:42)" * (kib * 1024 // 44 + 1)
    body = ('<?xml version="1.0" encoding="iso-8859-1"?>\n'
            '<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">'
            "<SOAP-ENV:Header></SOAP-ENV:Header><SOAP-ENV:Body><SOAP-ENV:Fault>"
            "<faultcode>SOAP-ENV:Client.00HSBD01</faultcode><faultstring>XMLA MDX parse failed</faultstring>"
            "<faultactor>Mondrian</faultactor><detail>"
            '<XA:error xmlns:XA="http://mondrian.sourceforge.net"><code>00HSBD01</code>'
            "<desc>The Mondrian XML: Mondrian Error:Syntax error at line 1, column 1, token &#39;SELEC&#39;%s</desc>"
            "</XA:error></detail></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>" % trace).encode("iso-8859-1")
    return Answer(200, "OK", [("Content-Type", "text/xml")], [body], len(body))


def gzip_blocks(blocks, level=1, wbits=16 + zlib.MAX_WBITS):
    compressor = zlib.compressobj(level, zlib.DEFLATED, wbits)
    for block in blocks:
        out = compressor.compress(block)
        if out:
            yield out
    yield compressor.flush()


class CutConnection(ConnectionError):
    """Raised by a body's blocks to close the connection where the body stands."""


def garbled(data):
    """The data with 16 bytes in its middle garbled."""
    middle = len(data) // 2
    return data[:middle] + bytes(b ^ 0x5A for b in data[middle:middle + 16]) + data[middle + 16:]


def fault_offset(body, point):
    """Where in the body POINT lies: the middle of the envelope part or of the first attachment."""
    marker = b"--" + BOUNDARY.encode("ascii")
    parts = []
    start = body.find(marker)
    while start >= 0:
        content = body.find(b"\r\n\r\n", start)
        end = body.find(b"\r\n" + marker, content)
        if content < 0 or end < 0:
            break
        parts.append((content + 4, end))
        start = end + 2
    if not parts:
        parts = [(0, len(body))]
    index = FAULT_POINTS.index(point) - FAULT_POINTS.index("envelope")
    if index >= len(parts):
        raise ValueError("the answer has no attachment")
    return (parts[index][0] + parts[index][1]) // 2


ENCODED_WBITS = {"gzip": 16 + zlib.MAX_WBITS, "deflate": zlib.MAX_WBITS, "rawdeflate": -zlib.MAX_WBITS}


def repeated_answer(mib):
    """An answer like /large whose cells are all the same, so it compresses some 250-fold."""
    cell = LARGE_CELL.format(0, 0).encode("ascii")
    cells = max(1, (int(float(mib) * 1024 * 1024) - len(LARGE_HEAD) - len(LARGE_TAIL)) // len(cell))
    length = len(LARGE_HEAD) + cells * len(cell) + len(LARGE_TAIL)

    def blocks():
        yield LARGE_HEAD
        for start in range(0, cells, LARGE_CELLS_PER_BLOCK):
            yield cell * (min(cells, start + LARGE_CELLS_PER_BLOCK) - start)
        yield LARGE_TAIL

    headers = [("Content-Type", "text/xml; charset=utf-8"),
               ("X-Cell-Count", str(cells)), ("X-Body-Length", str(length))]
    return Answer(200, "OK", headers, blocks(), length)


def encoded_answer(query, fixtures):
    coding = query.get("coding", "gzip")
    if "mb" in query:
        answer = repeated_answer(query["mb"])
    else:
        status, reason, headers, body = read_fixture(fixtures, query.get("fixture", "mondrian/01_discover_datasources.http"))
        answer = Answer(status, reason, headers + [("X-Body-Length", str(len(body)))], [body], len(body))
    answer.headers.append(("Content-Encoding", "deflate" if coding == "rawdeflate" else coding))
    if coding == "br":
        return answer
    blocks = gzip_blocks(answer.blocks, 6, ENCODED_WBITS[coding])
    if "mb" in query:
        answer.blocks, answer.length = blocks, None
        return answer

    data = b"".join(blocks)
    if query.get("members") == "2":
        body = answer.blocks[0]
        data = gzip.compress(body[:len(body) // 2]) + gzip.compress(body[len(body) // 2:])
    if query.get("damage") == "truncate":
        data = data[:len(data) // 2]
    elif query.get("damage") == "corrupt":
        data = garbled(data)
    answer.blocks, answer.length = [data], len(data)
    cut = query.get("short")
    if cut:
        def cut_blocks():
            yield data
            raise CutConnection()

        answer.blocks = cut_blocks()
        answer.length = len(data) + 1000 if cut == "length" else None
    return answer


class Recorder:
    def __init__(self, directory):
        self.directory = directory
        self.lock = threading.Lock()
        self.records = []

    def add(self, record, raw):
        with self.lock:
            record["seq"] = len(self.records) + 1
            self.records.append(record)
            if self.directory:
                final = os.path.join(self.directory, "%04d.request" % record["seq"])
                with open(final + ".tmp", "wb") as f:
                    f.write(raw)
                os.replace(final + ".tmp", final)

    def as_json(self):
        with self.lock:
            return json.dumps(self.records, indent=1).encode("utf-8")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    connection_ids = itertools.count(1)

    def setup(self):
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        if self.server.tls_context is not None:
            self.request = self.server.tls_context.wrap_socket(self.request, server_side=True)
        self.connection_id = next(Handler.connection_ids)
        self.fault = None
        super().setup()

    def finish(self):
        super().finish()
        self.request.close()  # the TLS wrapper is not the socket the server itself closes

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        if self.path == "/__requests":
            body = self.server.recorder.as_json()
            self.send_answer(Answer(200, "OK", [("Content-Type", "application/json")], [body], len(body)), {})
            return
        self.answer_scenario()

    def do_POST(self):
        self.answer_scenario()

    def record_request(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length > 0 else b""
        self.request_body = body
        raw = ["connection: %d" % self.connection_id, "request: %s" % self.requestline]
        raw += ["%s: %s" % (name, value) for name, value in self.headers.items()]
        self.server.recorder.add(
            {"connection": self.connection_id, "method": self.command, "path": self.path,
             "headers": list(self.headers.items()), "body": body.decode("latin-1")},
            ("\n".join(raw) + "\n\n").encode("latin-1") + body)

    def answer_scenario(self):
        self.record_request()
        self.fault = None
        url = urllib.parse.urlsplit(self.headers.get(SCENARIO_HEADER) or self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        if "auth" in query:
            challenges = http_auth.check(self, query)
            if challenges is not None:
                body = b"<html><body>401 Unauthorized</body></html>\n"
                headers = [("Content-Type", "text/html")] + [("WWW-Authenticate", c) for c in challenges]
                self.send_answer(Answer(401, "Unauthorized", headers, [body], len(body)), {})
                return
        try:
            answer = self.build_answer(url.path, query)
        except (OSError, ValueError, KeyError) as error:
            text = ("no such scenario: %s (%s)\n" % (url.path, error)).encode("utf-8")
            answer = Answer(400, "Bad Scenario", [("Content-Type", "text/plain")], [text], len(text))
        try:
            if "cut" in query:
                self.send_cut(answer, query["cut"])
            else:
                self.send_answer(answer, query)
        except (ConnectionError, ssl.SSLError, OSError):
            self.close_connection = True

    def build_answer(self, path, query):
        fixtures = self.server.fixtures
        if path.startswith("/fixture/"):
            answer = stream_fixture(fixtures, path[len("/fixture/"):])
            if query.get("gzip") == "1":
                # Compressed whole, so that it still goes out with a Content-Length unless chunked.
                answer.blocks = [b"".join(answer.blocks)]
        elif path.startswith("/status/"):
            status = int(path[len("/status/"):])
            body = ("<html><body>%d</body></html>\n" % status).encode("ascii")
            answer = Answer(status, http.HTTPStatus(status).phrase, [("Content-Type", "text/html")], [body], len(body))
        elif path == "/large":
            answer = large_answer(query.get("mb", "50"))
        elif path == "/multipart":
            answer = multipart_answer(query, fixtures)
        elif path == "/xmla":
            answer = self.xmla_scenario(query)
        elif path == "/session":
            answer = self.session_scenario(query)
        elif path == "/encoded":
            answer = encoded_answer(query, fixtures)
        else:
            raise KeyError(path)
        if "status" in query:
            answer.status = int(query["status"])
            answer.reason = http.HTTPStatus(answer.status).phrase
        if "reason" in query:
            answer.reason = query["reason"]
        self.plan_fault(answer, query)
        return answer

    def plan_fault(self, answer, query):
        """Checks break= or hang= and, for a point in the body, cuts the body where it lies."""
        self.fault = None
        kind = "break" if "break" in query else "hang" if "hang" in query else None
        if kind is None:
            return
        point = query[kind]
        if point not in FAULT_POINTS:
            raise ValueError("no such point: %s" % point)
        if point in ("envelope", "attachment"):
            if not isinstance(answer.blocks, list) or query.get("gzip") == "1":
                raise ValueError("%s=%s needs a plain body that is known up front" % (kind, point))
            body = b"".join(answer.blocks)
            answer.blocks = [body[:fault_offset(body, point)]]
        self.fault = (kind, point)

    def xmla_scenario(self, query):
        """Picks the /xmla answer and, for the first= count, drops the options that no longer apply."""
        if query.get("perrequest") == "1":
            query.update(urllib.parse.parse_qsl(self.headers.get("RequestId", "")))
        if b"<RequestType>DISCOVER_DATASOURCES</RequestType>" in self.request_body:
            for option in XMLA_LIMITED_OPTIONS:
                query.pop(option, None)
            return xmla_answer(self.server.fixtures, XMLA_DATASOURCES, {})
        action = self.headers.get("SOAPAction", "").strip('"').rpartition(":")[2]
        name = query.get(action.lower(), XMLA_DEFAULTS.get(action))
        if "first" in query:
            scenario = self.headers.get(SCENARIO_HEADER) or self.path
            with self.server.xmla_lock:
                seen = self.server.xmla_counts.get(scenario, 0)
                self.server.xmla_counts[scenario] = seen + 1
            if seen >= int(query["first"]):
                for option in XMLA_LIMITED_OPTIONS:
                    query.pop(option, None)
        if action in ("Discover", "Execute") and "large" in query:
            return large_answer(query["large"], query.get("axes") == "2")
        if action in ("Discover", "Execute") and "faultdetail" in query:
            return mondrian_fault(int(query["faultdetail"]))
        if action == "Discover" and query.get("rowsets") == "1":
            answer = scripted_rowset(self.request_body)
            if answer is not None:
                return answer
        return xmla_answer(self.server.fixtures, name, query)

    def session_scenario(self, query):
        """The /session answer: sessions begun, checked, expired and ended, then /xmla's answer."""
        body = self.request_body
        sessions = self.server.sessions
        found = re.search(rb'<Session xmlns="urn:schemas-microsoft-com:xml-analysis" SessionId="([^"]*)"', body)
        with self.server.xmla_lock:
            if b"<BeginSession " in body:
                sessions["begun"] += 1
                session = query.get("id", "s-%d" % sessions["begun"])
                session = b"" if session == "-" else session.encode("latin-1")
                sessions["open"].add(session)
                return with_session_header(xmla_answer(self.server.fixtures, XMLA_DATASOURCES, {}), session)
            ended = re.search(rb'<EndSession xmlns="urn:schemas-microsoft-com:xml-analysis" SessionId="([^"]*)"', body)
            if ended:
                sessions["open"].discard(ended.group(1))
                return xmla_answer(self.server.fixtures, XMLA_DATASOURCES, {})
            session = found.group(1) if found else None
            if session is not None:
                if session not in sessions["open"]:
                    return session_fault("Session %s is unknown" % session.decode("latin-1"))
                sessions["used"] += 1
                expire = query.get("expire", "0")
                if expire == "all" or sessions["used"] == int(expire):
                    sessions["open"].discard(session)
                    return session_fault("The session has expired")
        if b"<Cancel " in body:
            return xmla_answer(self.server.fixtures, None, {})
        answer = self.xmla_scenario(query)
        return with_session_header(answer, session) if session is not None else answer

    def send_cut(self, answer, text):
        """Sends the head and the body up to just after `text`, then closes the connection."""
        body = b"".join(answer.blocks)
        found = body.find(text.encode("utf-8")) if text else -1
        end = found + len(text.encode("utf-8")) if found >= 0 else 0
        head = ["HTTP/1.1 %d %s" % (answer.status, answer.reason)]
        head += ["%s: %s" % h for h in answer.headers]
        head += ["Content-Length: %d" % len(body), "Connection: close"]
        self.wfile.write(("\r\n".join(head) + "\r\n\r\n").encode("latin-1") + body[:end])
        self.wfile.flush()
        # Long enough for the client to read what was sent before it sees the connection end.
        time.sleep(0.2)
        self.close_connection = True

    def client_left_within(self, seconds):
        """Waits up to `seconds`; true as soon as the client has closed its side."""
        raw = self.request
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            readable, _, _ = select.select([raw], [], [], left)
            if readable:
                try:
                    if raw.recv(1, socket.MSG_PEEK) == b"":
                        return True
                except (ConnectionError, ssl.SSLError, OSError):
                    return True
                except ValueError:
                    pass  # TLS sockets refuse MSG_PEEK; fall back to plain waiting
                time.sleep(min(left, 0.01))

    def send_answer(self, answer, query):
        if "stall" in query and self.client_left_within(int(query["stall"]) / 1000.0):
            self.close_connection = True
            return
        fault = self.fault
        if fault is not None and fault[1] == "status":
            self.commit_fault(fault[0])
            return
        blocks, length = answer.blocks, answer.length
        chunked = query.get("chunked") == "1"
        frame = query.get("frame")
        headers = list(answer.headers)
        if "encoding" in query:
            headers.append(("Content-Encoding", query["encoding"]))
        if "location" in query:
            headers.append(("Location", query["location"]))
        for challenge in [c for c in query.get("authenticate", "").split("|") if c]:
            headers.append(("Proxy-Authenticate" if answer.status == 407 else "WWW-Authenticate", challenge))
        if query.get("gzip") == "1":
            headers.append(("Content-Encoding", "gzip"))
            if chunked or not isinstance(blocks, list):
                # A generated body is compressed while it is sent, so its length is unknown.
                chunked = True
                blocks = gzip_blocks(blocks)
            else:
                data = gzip.compress(b"".join(blocks), 1)
                if query.get("garble") == "1":
                    data = garbled(data)
                blocks, length = [data], len(data)
        if chunked or length is None or frame == "unterminated":
            headers.append(("Transfer-Encoding", "chunked"))
            chunked = True
        elif frame == "long":
            headers.append(("Content-Length", str(length + 1000)))
        elif frame == "short":
            headers.append(("Content-Length", str(length // 2)))
        else:
            headers.append(("Content-Length", str(length)))
        if query.get("close") == "1" or "reset" in query or frame in ("long", "unterminated"):
            headers.append(("Connection", "close"))
            self.close_connection = True

        head = ["HTTP/1.1 %d %s" % (answer.status, answer.reason)]
        if "fillers" in query:
            self.send_fillers(head[0], query["fillers"])
            head = []
        head += ["%s: %s" % h for h in headers]
        if fault is not None and fault[1] == "headers":
            self.wfile.write(("\r\n".join(head[:2]) + "\r\n").encode("latin-1"))
            self.commit_fault(fault[0])
            return
        self.wfile.write(("\r\n".join(head) + "\r\n\r\n").encode("latin-1"))

        drip_size, drip_pause = 0, 0.0
        if "drip" in query:
            size, _, pause = query["drip"].partition(":")
            drip_size, drip_pause = int(size), int(pause or "0") / 1000.0
        reset_after = int(query["reset"]) if "reset" in query else None
        sent = 0
        for block in blocks:
            if chunked and block:
                block = b"%x\r\n%s\r\n" % (len(block), block)
            pieces = [block] if drip_size <= 0 else [block[i:i + drip_size] for i in range(0, len(block), drip_size)]
            for piece in pieces:
                if reset_after is not None and sent + len(piece) >= reset_after:
                    self.wfile.write(piece[:reset_after - sent])
                    self.commit_fault("break")
                    return
                self.wfile.write(piece)
                sent += len(piece)
                if drip_size > 0 and drip_pause > 0:
                    time.sleep(drip_pause)
        if fault is not None:
            self.commit_fault(fault[0])
        elif chunked and frame != "unterminated":
            self.wfile.write(b"0\r\n\r\n")

    def send_fillers(self, status_line, option):
        """The status line, then the filler fields of fillers=N:MS."""
        count, _, pause = option.partition(":")
        count, pause = int(count), int(pause or "0") / 1000.0
        self.wfile.write((status_line + "\r\n").encode("latin-1"))
        numbers = itertools.count() if count == 0 else iter(range(count))
        while True:
            group = list(itertools.islice(numbers, 100))
            if not group:
                return
            self.wfile.write("".join("X-Filler-%d: %d\r\n" % (i, i) for i in group).encode("latin-1"))
            self.wfile.flush()
            if pause > 0:
                time.sleep(pause)

    def commit_fault(self, kind):
        """Ends the answer where it stands: a reset (break) or a silence until the client leaves (hang)."""
        self.wfile.flush()
        self.close_connection = True
        if kind == "hang":
            self.client_left_within(HANG_SECONDS)
            return
        # Long enough for the client to read what was sent before the reset discards it.
        time.sleep(0.2)
        self.reset_connection()

    def reset_connection(self):
        self.wfile.flush()
        self.request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.request.close()
        self.close_connection = True


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = False
    # Many clients may connect at once; a connection the listen queue drops waits a second
    # for the client's next attempt, longer than some tests' time limits.
    request_queue_size = 128

    def handle_error(self, request, client_address):
        error = sys.exc_info()[1]
        if not isinstance(error, (ConnectionError, ssl.SSLError, OSError)):
            super().handle_error(request, client_address)


class Server6(Server):
    address_family = socket.AF_INET6


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--fixtures", default=os.path.join(os.path.dirname(__file__), "..", "fixtures"))
    parser.add_argument("--record-dir")
    parser.add_argument("--port-file")
    parser.add_argument("--lifetime", type=float, default=120.0)
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--tls-client-ca")
    args = parser.parse_args()

    def stop(signum, frame):
        raise SystemExit(0)

    signal.signal(signal.SIGTERM, stop)
    timer = threading.Timer(args.lifetime, lambda: os.kill(os.getpid(), signal.SIGTERM))
    timer.daemon = True
    timer.start()

    server_class = Server6 if ":" in args.host else Server
    try:
        server = server_class((args.host, 0), Handler)
    except OSError as error:
        print("unavailable: cannot listen on %s: %s" % (args.host, error), flush=True)
        return
    server.fixtures = args.fixtures
    server.recorder = Recorder(args.record_dir)
    server.xmla_lock = threading.Lock()
    server.sessions = {"begun": 0, "used": 0, "open": set()}
    server.xmla_counts = {}
    server.tls_context = None
    if args.tls_cert:
        server.tls_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        server.tls_context.load_cert_chain(args.tls_cert, args.tls_key)
        if args.tls_client_ca:
            server.tls_context.verify_mode = ssl.CERT_REQUIRED
            server.tls_context.load_verify_locations(args.tls_client_ca)

    port = server.server_address[1]
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write("%d\n" % port)
        os.replace(args.port_file + ".tmp", args.port_file)
    print(port, flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
