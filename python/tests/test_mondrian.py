"""quillet against the sample Mondrian server: Discover frames, Execute frames whose values are
the SQL totals of the same rows, Unicode members, empty cells, faults with the server's detail,
time limits, Ctrl-C and a second thread running while a request streams."""

import math
import os
import signal
import threading
import time

import pandas
import pytest

import quillet

CATALOG = "QuilletSales"
# Long for Mondrian (seconds), quick to ask: the statement the C++ cancel test uses.
LONG_STATEMENT = ("SELECT CrossJoin({[Measures].[Unit Sales], [Measures].[Store Sales]}, "
                  "CrossJoin([Product].[Product].Members, [Time].[Month].Members)) ON COLUMNS, "
                  "[Customer].[Customer].Members ON ROWS FROM [Sales]")


@pytest.fixture
def conn(mondrian):
    with quillet.connect(mondrian[0], catalog=CATALOG) as connection:
        yield connection


def reference(references, measure, *members):
    value = references[" ".join([measure] + sorted(members))]
    return None if value == "null" else float(value)


def test_discover_gives_typed_frames_of_the_main_rowsets(conn):
    cubes = conn.discover("MDSCHEMA_CUBES")
    assert isinstance(cubes, pandas.DataFrame)
    assert "Sales" in cubes["CUBE_NAME"].tolist()
    measures = conn.discover("mdschema_measures", CUBE_NAME="Sales")
    assert {"[Measures].[Unit Sales]", "[Measures].[Store Sales]"} <= set(measures["MEASURE_UNIQUE_NAME"])
    sources = conn.discover("DISCOVER_DATASOURCES")
    assert len(sources) == 1
    keywords = conn.discover("discover_keywords")
    assert "$AdjustedProbability" in keywords["Keyword"].tolist()
    with pytest.raises(quillet.SoapFault):
        conn.discover("NO_SUCH_ROWSET")
    with pytest.raises(quillet.Error):
        conn.discover("MDSCHEMA CUBES")


def test_execute_frame_holds_the_sql_totals(conn, mondrian):
    references = mondrian[1]
    cells = conn.execute("SELECT {[Measures].[Unit Sales], [Measures].[Store Sales]} ON COLUMNS, "
                         "[Product].[Category].Members ON ROWS FROM [Sales] WHERE ([Time].[2024])")
    assert [member.unique_name for member in cells.slicer] == ["[Time].[2024]"]
    frame = cells.to_frame(labels="unique")
    assert list(frame.columns) == ["[Measures].[Unit Sales]", "[Measures].[Store Sales]"]
    assert len(frame) == int(references["members [Product].[Category]"])
    for category, row in frame.iterrows():
        for measure in frame.columns:
            expected = reference(references, measure, category, "[Time].[2024]")
            if expected is None:
                assert math.isnan(row[measure])
            else:
                assert row[measure] == pytest.approx(expected)
    captions = cells.to_frame()
    assert captions.index.name == "Product"
    assert "Bakery" in captions.index


def test_a_stream_gives_the_cells_of_execute(conn):
    statement = ("SELECT {[Measures].[Unit Sales], [Measures].[Store Sales]} ON COLUMNS, "
                 "CrossJoin([Product].[Category].Members, [Store].[City].Members) ON ROWS FROM [Sales]")
    stored = conn.execute(statement)
    with conn.stream(statement, batch_cells=7) as cells:
        assert [[m.unique_name for m in t] for t in cells.axes[1]] == [[m.unique_name for m in t] for t in stored.axes[1]]
        streamed = pandas.concat(list(cells))
    assert streamed.index.is_monotonic_increasing and len(streamed) > 7
    expected = stored.cells
    for ordinal, value in streamed["VALUE"].items():
        assert value == pytest.approx(expected[ordinal])
    # Only the cells the server left out are missing from the stream.
    assert len(streamed) == sum(not math.isnan(value) for value in expected) + math.isnan(expected[0])


def test_crossjoined_unicode_members_label_a_multiindex(conn, mondrian):
    cells = conn.execute("SELECT {[Measures].[Unit Sales]} ON COLUMNS, "
                         "CrossJoin({[Product].[Beverages].[Caf\u00e9 Cr\u00e8me]}, "
                         "{[Store].[Germany].[M\u00fcnchen], [Store].[Switzerland].[Z\u00fcrich]}) ON ROWS FROM [Sales]")
    frame = cells.to_frame()
    assert list(frame.index.names) == ["Product", "Store"]
    assert list(frame.index) == [("Caf\u00e9 Cr\u00e8me", "M\u00fcnchen"), ("Caf\u00e9 Cr\u00e8me", "Z\u00fcrich")]
    for (product, store), value in zip(cells.axes[1], frame.iloc[:, 0]):
        expected = reference(mondrian[1], "[Measures].[Unit Sales]", product.unique_name, store.unique_name)
        assert (math.isnan(value) and expected is None) or value == pytest.approx(expected)


def test_a_syntax_error_raises_the_servers_fault(conn):
    with pytest.raises(quillet.SoapFault) as fault:
        conn.execute("SELEC 1")
    assert fault.value.faultcode.endswith("00HSBD01")
    assert fault.value.faultstring == "XMLA MDX parse failed"
    assert "SELEC" in fault.value.detail and "SELEC" in str(fault.value)
    assert isinstance(fault.value, quillet.Error)


def test_a_time_limit_raises_timeout_error(mondrian):
    with quillet.connect(mondrian[0], catalog=CATALOG, timeout=1) as connection:
        started = time.monotonic()
        with pytest.raises(quillet.TimeoutError):
            connection.execute(LONG_STATEMENT)
        assert time.monotonic() - started < 5


def test_ctrl_c_cancels_the_request_and_the_connection_goes_on(conn):
    main = threading.get_ident()
    sent = []

    def interrupt():
        time.sleep(0.5)
        sent.append(time.monotonic())
        signal.pthread_kill(main, signal.SIGINT)

    threading.Thread(target=interrupt).start()
    with pytest.raises(KeyboardInterrupt):
        conn.execute(LONG_STATEMENT)
    assert time.monotonic() - sent[0] < 0.1
    assert conn.execute("SELECT FROM [Sales]").to_frame().shape == (1, 1)


def test_other_threads_run_while_a_request_waits_and_cancel_works_from_them(conn):
    ticks = []
    stop = threading.Event()

    def count():
        while not stop.is_set():
            ticks.append(1)
            time.sleep(0.001)

    def cancel():
        time.sleep(0.5)
        conn.cancel()

    counter = threading.Thread(target=count)
    counter.start()
    threading.Thread(target=cancel).start()
    with pytest.raises(quillet.Cancelled):
        conn.execute(LONG_STATEMENT)
    stop.set()
    counter.join()
    # A held GIL would have let the counter run only until the request started.
    assert len(ticks) > 100


def test_the_readme_example_runs_as_shown(mondrian):
    readme = open(os.path.join(os.environ["QUILLET_TEST_SERVERS"], "..", "..", "README.md"), encoding="utf-8").read()
    example = readme.split("```python\n", 1)[1].split("```", 1)[0]
    namespace = {}
    exec(example.replace("http://127.0.0.1:8080/xmla", mondrian[0]), namespace)
    assert namespace["cells"].axes[1][0][0].unique_name == "[Product].[Bakery]"
    assert list(namespace["frame"].columns) == ["Unit Sales", "Store Sales"]


def test_a_session_is_begun_used_and_ended(conn):
    assert conn.session_id == ""
    conn.begin_session()
    assert conn.session_id
    assert conn.execute("SELECT FROM [Sales]").to_frame().shape == (1, 1)
    conn.end_session()
    assert conn.session_id == ""


def test_a_tabular_statement_gives_a_typed_frame(conn, mondrian):
    frame = conn.execute_tabular("SELECT {[Measures].[Unit Sales]} ON COLUMNS, [Product].[Category].Members ON ROWS "
                                 "FROM [Sales]")
    unit_sales = [column for column in frame.columns if "Unit Sales" in column]
    assert len(unit_sales) == 1
    assert len(frame) == int(mondrian[1]["members [Product].[Category]"])
    total = frame[unit_sales[0]].sum()
    assert total == pytest.approx(float(mondrian[1]["[Measures].[Unit Sales]"]))


def test_a_drillthrough_streams_the_rows_execute_tabular_holds(conn, mondrian):
    statement = "DRILLTHROUGH SELECT FROM [Sales] WHERE ([Product].[Dairy].[Cheese], [Store].[Switzerland].[Z\u00fcrich])"
    stored = conn.execute_tabular(statement)
    with conn.stream_tabular(statement, batch_rows=10) as rows:
        whole = pandas.concat(list(rows), ignore_index=True)
    # The server's count row first, then the cell's fact rows.
    facts = int(mondrian[1]["[Measures].[Sales Count] [Product].[Dairy].[Cheese] [Store].[Switzerland].[Z\u00fcrich]"])
    assert len(whole) == len(stored) == facts + 1 > 10
    assert list(whole.columns) == list(stored.columns)
    assert whole.astype(str).values.tolist() == stored.astype(str).values.tolist()
