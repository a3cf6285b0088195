// Row-parallel loops over frame arrays on the oneTBB scheduler. Internal engine
// header (includes TBB): not for the front end.
#pragma once

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

// Calls body(firstRow, endRow) on blocks of rows, spread over the scheduler's threads.
template <class Body>
void ForRowBlocks(int rows, const Body& body) {
  if (rows <= 0)
    return;
  tbb::parallel_for(tbb::blocked_range<int>(0, rows, 8),
                    [&](const tbb::blocked_range<int>& r) { body(r.begin(), r.end()); });
}
