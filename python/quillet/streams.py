"""Answers handed over in batches while they stream in, for answers too large to hold: the
cells of an MDX Execute (CellStream) and the rows of a tabular answer (RowStream). Memory stays
that of a few batches (and the axes)."""

from quillet.cellset import axes_of
from quillet.frames import numpy, rowset_frame


class _Stream:
    """Iterating gives the batches in the order the server sent them; the request's error is
    raised after the batches that came before it. While the stream is open the connection runs
    no other request; close() (or the end of a with block) ends the request early, as a cancel
    does."""

    def __init__(self, native):
        self._native = native

    def __iter__(self):
        while True:
            batch = self._native.next_batch()
            if batch is None:
                return
            yield self._frame(batch)

    def _frame(self, batch):
        return rowset_frame(batch)

    def close(self):
        """Ends the request if it still runs; the stream then gives no more batches."""
        self._native.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


class CellStream(_Stream):
    """The result of Connection.stream.

    axes, slicer and hierarchies are a CellSet's; each batch is a DataFrame indexed by cell
    ordinal with one column per cell property (VALUE, FORMATTED_VALUE, ...; a list of dicts
    with an "ordinal" key without pandas), in the order the server sent the cells (ascending
    ordinals from the servers we know). Cells the server left out are in no batch.
    """

    def __init__(self, native):
        super().__init__(native)
        self.axes, self.slicer, self.hierarchies = axes_of(native.axes())

    def _frame(self, batch):
        frame = rowset_frame(batch)
        ordinals = batch["ordinals"]
        if isinstance(frame, list):
            for row, ordinal in zip(frame, ordinals.tolist()):
                row["ordinal"] = ordinal
            return frame
        frame.index = ordinals
        frame.index.name = "ordinal"
        return frame

    def positions(self, ordinals):
        """The tuple of each axis that cell ordinals stand at: one array (a list without NumPy)
        per axis, first axis first (the first axis counts fastest)."""
        positions = []
        ordinals = numpy.asarray(ordinals) if numpy is not None else list(ordinals)
        for axis in self.axes:
            width = max(len(axis), 1)
            if numpy is not None:
                ordinals, position = divmod(ordinals, width)
            else:
                position = [ordinal % width for ordinal in ordinals]
                ordinals = [ordinal // width for ordinal in ordinals]
            positions.append(position)
        return positions


class RowStream(_Stream):
    """The result of Connection.stream_tabular: each batch is a DataFrame of rows (a list of
    dicts without pandas) with the columns execute_tabular gives, typed by the batch's values."""
