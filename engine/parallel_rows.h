// Row-parallel loops over frame arrays on the oneTBB scheduler. Internal engine
// header (includes TBB): not for the front end.
#pragma once

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>

// Calls body(firstRow, endRow) on blocks of rows, spread over the scheduler's threads.
// A block holds at least about 16384 elements of rowLength, so that small frames are
// not cut into pieces whose scheduling costs more than their work.
template <class Body>
void ForRowBlocks(int rows, const Body& body, int rowLength = 2048) {
  if (rows <= 0)
    return;
  const int grain = rowLength > 0 ? std::max(4, 16384 / rowLength) : 8;
  tbb::parallel_for(tbb::blocked_range<int>(0, rows, grain),
                    [&](const tbb::blocked_range<int>& r) { body(r.begin(), r.end()); });
}

// The same over the rows of a frame array layout (anything with nx and ny).
template <class Layout, class Body>
void ForFrameRows(const Layout& layout, const Body& body) {
  ForRowBlocks(layout.ny, body, layout.nx);
}
