#pragma once

namespace larchway {

/// Gives the memory that the program freed back to the system where the C library keeps it:
/// each thread that wrote rows freed its statements into an allocation arena of its own, which
/// the rest of the run would not use again.
void ReturnFreedMemory();

} // namespace larchway
