"""quillet against the scripted server: HTTP statuses, faults and broken answers raise the
package's exceptions, with the library's codes and messages."""

import decimal
import math
import threading

import pandas
import pytest

import quillet


@pytest.mark.parametrize("path, error", [
    ("/status/401", quillet.AuthorizationError),
    ("/status/403", quillet.AuthorizationError),
    ("/fixture/mondrian/15_discover_bad_requesttype.http", quillet.SoapFault),
    ("/fixture/mondrian/01_discover_datasources.http?break=headers", quillet.ConnectionError),
])
def test_failures_raise_the_matching_exception(scripted, path, error):
    with pytest.raises(error) as raised:
        quillet.connect(scripted + path, retries=0)
    assert isinstance(raised.value, quillet.Error)
    assert raised.value.code != 0
    assert str(raised.value)


def test_cells_keep_their_types_and_members_their_properties(scripted):
    with quillet.connect(scripted + "/xmla?execute=handmade/execute_cells_defaults_errors.xml") as conn:
        cells = conn.execute("SELECT FROM [Sales]")
    values = list(cells.cells)
    assert values[0] == 12.5
    assert isinstance(values[1], quillet.CellError) and values[1].code != 0
    assert values[2] is None
    assert cells.formatted_values[:3] == ["12.50 (rounded)", "#DIV/0", "n/a"]
    berlin, bonn = (members[0] for members in cells.axes[1])
    assert berlin.caption == "Berlin" and berlin.unique_name == "[Store].[Berlin]"
    # A member without a caption is labelled by its unique name.
    assert bonn.caption == "[Store].[Bonn]"
    frame = cells.to_frame()
    assert frame.shape == (2, 2)
    assert list(frame.index) == ["Berlin", "[Store].[Bonn]"]
    assert frame.loc["Berlin", "[Measures].[Sales]"] == 12.5


def test_decimals_beyond_a_double_stay_exact(scripted):
    with quillet.connect(scripted + "/xmla?execute=handmade/execute_numbers.xml") as conn:
        values = list(conn.execute("SELECT FROM [Sales]").cells)
    assert values[0] == decimal.Decimal("12345678901234567")
    assert values[1] == decimal.Decimal("19.90")
    assert values[3] == 0.25 and isinstance(values[3], float)
    assert values[5] == math.inf and values[6] == -math.inf and math.isnan(values[8])


def _streamed(conn, statement, batch_cells):
    with conn.stream(statement, batch_cells=batch_cells) as cells:
        frames = list(cells)
    return cells, frames


def test_stream_hands_over_what_execute_holds(scripted):
    with quillet.connect(scripted + "/xmla?execute=handmade/execute_cells_defaults_errors.xml") as conn:
        stored = conn.execute("SELECT FROM [Sales]")
        streamed, frames = _streamed(conn, "SELECT FROM [Sales]", 2)
    assert [[m.caption for m in t] for t in streamed.axes[1]] == [[m.caption for m in t] for t in stored.axes[1]]
    assert [len(frame) for frame in frames] == [2, 2, 1]
    whole = pandas.concat(frames)
    # Each Cell element as it came, a repeated ordinal twice (the CellSet merges the two).
    assert list(whole.index) == [0, 1, 2, 3, 3]
    values = list(whole["VALUE"])
    assert values[0] == 12.5 and pandas.isna(values[2]) and values[3:] == [4, 5]
    assert isinstance(values[1], quillet.CellError) and values[1] == stored.cells[1]
    assert list(whole["FORMATTED_VALUE"]) == ["12.50 (rounded)", "#DIV/0", "n/a", "4", "n/a"]
    columns, rows = streamed.positions(whole.index)
    assert list(columns) == [0, 1, 0, 1, 1] and list(rows) == [0, 0, 1, 1, 1]


def test_a_large_stream_holds_the_connection_until_it_ends(scripted):
    with quillet.connect(scripted + "/xmla?large=1&axes=2") as conn:
        stream = conn.stream("SELECT FROM [Sales]", batch_cells=1000)
        first = next(iter(stream))
        assert len(first) == 1000 and list(first.index) == list(range(1000))
        with pytest.raises(RuntimeError):
            conn.execute("SELECT FROM [Sales]")
        # Closed early: the request ends, and the connection takes the next one.
        stream.close()
        assert list(stream) == []
        total = sum(len(frame) for frame in conn.stream("SELECT FROM [Sales]", batch_cells=4096))
        assert total == pandas.notna(conn.execute("SELECT FROM [Sales]").cells).sum() > 6000


def test_a_stream_raises_its_failure_after_the_cells_before_it(scripted):
    with quillet.connect(scripted + "/xmla?large=1&axes=2&reset=300000&first=1", retries=2) as conn:
        seen = 0
        with pytest.raises(quillet.ConnectionError):
            for frame in conn.stream("SELECT FROM [Sales]", batch_cells=500):
                seen += len(frame)
        assert seen > 0
    with quillet.connect(scripted + "/xmla?large=1&axes=2&drip=65536:400") as conn:
        stream = conn.stream("SELECT FROM [Sales]", batch_cells=100)
        threading.Timer(0.3, conn.cancel).start()
        with pytest.raises(quillet.Cancelled):
            for _ in stream:
                pass


def _plain_rows(frame):
    """The frame's rows as lists of values, None where a value is missing, whatever the dtypes."""
    return [[None if pandas.isna(value) else value for value in row] for row in frame.astype(object).values.tolist()]


def test_a_tabular_stream_hands_over_the_rows_execute_tabular_holds(scripted):
    with quillet.connect(scripted + "/xmla?execute=handmade/execute_tabular_types.xml") as conn:
        stored = conn.execute_tabular("EVALUATE 'Sales'")
        with conn.stream_tabular("EVALUATE 'Sales'", batch_rows=1) as rows:
            frames = list(rows)
    assert len(frames) == len(stored) > 1
    whole = pandas.concat(frames, ignore_index=True)
    assert list(whole.columns) == list(stored.columns)
    assert _plain_rows(whole) == _plain_rows(stored)
