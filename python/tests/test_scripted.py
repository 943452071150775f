"""quillet against the scripted server: HTTP statuses, faults and broken answers raise the
package's exceptions, with the library's codes and messages."""

import decimal
import math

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
