"""The cells of an MDX Execute handed over in batches while the answer streams in, for answers
too large to hold: memory stays that of the axes and a few batches."""

from quillet.cellset import axes_of
from quillet.frames import numpy, rowset_frame


class CellStream:
    """The result of Connection.stream.

    axes, slicer and hierarchies are a CellSet's; iterating gives the cells in batches, in the
    order the server sent them (ascending ordinals from the servers we know), each a DataFrame
    indexed by cell ordinal with one column per cell property (VALUE, FORMATTED_VALUE, ...; a
    list of dicts with an "ordinal" key without pandas). Cells the server left out are in no
    batch. The request's error is raised after the batches that came before it. While the stream
    is open the connection runs no other request; close() (or the end of a with block) ends the
    request early, as a cancel does.
    """

    def __init__(self, native):
        self._native = native
        self.axes, self.slicer, self.hierarchies = axes_of(native.axes())

    def __iter__(self):
        while True:
            batch = self._native.next_batch()
            if batch is None:
                return
            yield _batch_frame(batch)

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

    def close(self):
        """Ends the request if it still runs; the stream then gives no more batches."""
        self._native.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


def _batch_frame(batch):
    frame = rowset_frame(batch)
    ordinals = batch["ordinals"]
    if isinstance(frame, list):
        for row, ordinal in zip(frame, ordinals.tolist()):
            row["ordinal"] = ordinal
        return frame
    frame.index = ordinals
    frame.index.name = "ordinal"
    return frame
