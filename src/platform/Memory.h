#pragma once

namespace platform {

/// Has every thread allocate from the one heap. The program's few threads each do a short
/// piece of work at the start; a heap of their own each would stay resident for nothing.
void UseOneHeap();

/// Returns the heap's free pages to the system, such as those of pictures drawn once and let go.
void GiveBackFreedMemory();

} // namespace platform
