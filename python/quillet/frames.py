"""Columns of the C++ core (a NumPy array, with a mask for integers that have missing values,
or a list of objects) turned into pandas objects, or plain lists where pandas is missing."""

try:
    import numpy
    import pandas
except ImportError:  # pragma: no cover - the package works without pandas, with lists
    numpy = None
    pandas = None


def column_values(column):
    """The column as a pandas array (nullable Int64 where values are missing) or a list."""
    values, mask = column["values"], column["mask"]
    if pandas is None:
        return column_list(column)
    if mask is not None:
        return pandas.arrays.IntegerArray(values, mask)
    if isinstance(values, list):
        array = numpy.empty(len(values), dtype=object)
        array[:] = values
        return array
    return values


def column_list(column):
    """The column as a list of Python values, None where missing."""
    values, mask = column["values"], column["mask"]
    items = values.tolist() if hasattr(values, "tolist") else list(values)
    if mask is not None:
        return [None if missing else item for item, missing in zip(items, mask.tolist())]
    return [None if isinstance(item, float) and item != item else item for item in items]


def rowset_frame(native):
    """A rowset of the core ({"names": [...], "columns": [...]}) as a DataFrame, or a list of
    dicts without pandas."""
    names, columns = native["names"], [column_values(column) for column in native["columns"]]
    if pandas is None:
        return [dict(zip(names, row)) for row in zip(*columns)]
    frame = pandas.DataFrame({index: column for index, column in enumerate(columns)})
    frame.columns = names
    return frame
