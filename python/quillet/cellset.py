"""The answer of an MDX Execute: axes of tuples of members, the slicer, the cells, and a
DataFrame of the cells with the axes' members as its row and column labels."""

import itertools

from quillet.frames import column_list, column_values, numpy, pandas

SLICER_AXIS = "SlicerAxis"
LABELS = ("caption", "unique", "both")


class Member:
    """One member of a tuple: its hierarchy, unique name, caption and every property the server
    sent for it (``properties``, by the server's names: MEMBER_UNIQUE_NAME, MEMBER_CAPTION,
    LEVEL_NUMBER, ...)."""

    __slots__ = ("hierarchy", "properties")

    def __init__(self, hierarchy, properties):
        self.hierarchy = hierarchy
        self.properties = properties

    @property
    def unique_name(self):
        return self.properties.get("MEMBER_UNIQUE_NAME")

    @property
    def caption(self):
        caption = self.properties.get("MEMBER_CAPTION")
        return caption if caption is not None else self.unique_name

    def label(self, labels):
        if labels == "unique":
            return self.unique_name
        if labels == "both":
            return "%s (%s)" % (self.caption, self.unique_name)
        return self.caption

    def __repr__(self):
        return "Member(%r, %r)" % (self.hierarchy, self.unique_name)


def _axis_tuples(axis):
    """The tuples of one axis of the core, each a tuple of Members, one per hierarchy."""
    hierarchies = []
    for hierarchy in axis["hierarchies"]:
        properties = {name: column_list(column) for name, column in hierarchy["properties"].items()}
        hierarchies.append((hierarchy["name"], properties))
    return [tuple(Member(name, {key: values[n] for key, values in properties.items()})
                  for name, properties in hierarchies)
            for n in range(axis["tuples"])]


def axes_of(native_axes):
    """(axes, slicer, hierarchies) of the core's axes: the axes before the slicer as lists of
    tuples of Members, the slicer's tuple (empty without one) and each axis' hierarchy names."""
    axes, slicer, hierarchies = [], (), []
    for axis in native_axes:
        tuples = _axis_tuples(axis)
        if axis["name"] == SLICER_AXIS:
            slicer = tuples[0] if tuples else ()
        else:
            axes.append(tuples)
            hierarchies.append([hierarchy["name"] for hierarchy in axis["hierarchies"]])
    return axes, slicer, hierarchies


class CellSet:
    """The result of Connection.execute.

    axes: the axes before the slicer, each a list of tuples of Members; slicer: the slicer's
    tuple (empty when the statement has none); cells: the cell values by cell ordinal (see
    values()); to_frame(): a DataFrame of the values.
    """

    def __init__(self, native):
        self._native = native
        self.axes, self.slicer, self.hierarchies = axes_of(native.axes())

    @property
    def cell_properties(self):
        """The cell properties the server sent ("VALUE", "FORMATTED_VALUE", ...)."""
        return list(self._native.cell_properties())

    def values(self, prop="VALUE"):
        """One cell property by cell ordinal: a NumPy array (float64 with NaN where the server
        left a cell out), a pandas Int64 array for integers with missing cells, or an object
        array of str, datetime, bool-as-int and None."""
        return column_values(self._native.cell_column(prop))

    @property
    def cells(self):
        """The cells' values by cell ordinal, as values() gives them."""
        return self.values("VALUE")

    @property
    def formatted_values(self):
        """The server's formatted values by cell ordinal (None where it sent none)."""
        if "FORMATTED_VALUE" not in self.cell_properties:
            return [None] * self._native.cell_count()
        return column_list(self._native.cell_column("FORMATTED_VALUE"))

    def to_frame(self, labels="caption", formatted=False):
        """The cells as a DataFrame: columns from the first axis, rows from the second (and
        the further axes, outermost first), each labelled by its tuple's members (a MultiIndex
        where tuples hold several hierarchies); labels="caption", "unique" or "both". With
        formatted=True the server's formatted values instead of the values."""
        if pandas is None:
            raise ImportError("to_frame needs pandas")
        if labels not in LABELS:
            raise ValueError("labels must be one of %s, not %r" % (", ".join(LABELS), labels))
        values = self.formatted_values if formatted else self.values()
        columns, rows = self._labels(labels)
        width = len(columns) if columns is not None else 1
        if isinstance(values, pandas.arrays.IntegerArray):
            grid = pandas.DataFrame(values.to_numpy(dtype="float64", na_value=numpy.nan).reshape(-1, width))
            grid = grid.astype("Int64")
        else:
            array = numpy.asarray(values, dtype=object if isinstance(values, list) else None)
            grid = pandas.DataFrame(array.reshape(-1, width))
        grid.columns = columns if columns is not None else pandas.Index(["Value"])
        if rows is not None:
            grid.index = rows
        return grid

    def _labels(self, labels):
        def index(tuples, names):
            keys = [tuple(member.label(labels) for member in members) for members in tuples]
            if len(names) == 1:
                return pandas.Index([key[0] for key in keys], name=names[0])
            return pandas.MultiIndex.from_tuples(keys, names=names)

        if not self.axes:
            return None, None
        columns = index(self.axes[0], self.hierarchies[0])
        if len(self.axes) == 1:
            return columns, None
        # Cell ordinals count the first axis fastest, then the second, ...: the rows run over
        # the further axes, outermost first, so that the last level changes fastest.
        outer = list(reversed(self.axes[1:]))
        names = [name for hierarchy in reversed(self.hierarchies[1:]) for name in hierarchy]
        tuples = [tuple(itertools.chain.from_iterable(combination)) for combination in itertools.product(*outer)]
        return columns, index(tuples, names)
