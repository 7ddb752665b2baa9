#pragma once

#include <cstddef>
#include <functional>

namespace tamrel {

// How many threads parallelFor uses at most: the machine's cores, at most eight.
std::size_t parallelWorkers();

// Calls `work(item, worker)` once for every item in [0, count), on up to `workers` threads
// (`worker` is the thread's number below that, so each thread may keep scratch space of its own).
// Items are taken in ascending order; which thread runs which item is not fixed. When a call
// throws, no further item is started, every thread ends, and the first exception is rethrown.
void parallelFor(std::size_t count, std::size_t workers,
                 const std::function<void(std::size_t item, std::size_t worker)>& work);

} // namespace tamrel
