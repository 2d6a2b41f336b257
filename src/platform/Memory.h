#pragma once

namespace platform {

/// Has every thread allocate from the one heap. The program's few threads each do a short
/// piece of work at the start; a heap of their own each would stay resident for nothing.
void UseOneHeap();

} // namespace platform
