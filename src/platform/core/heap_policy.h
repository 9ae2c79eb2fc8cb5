#pragma once

namespace ledgrix {

// Keeps memory the program frees for its next large pass instead of handing
// it back to the system at once. A tax run or a long report allocates tens of
// megabytes of rows and lines; returned and taken again, every page of them
// is faulted in anew on each run. Blocks over 32 MB still come from and go
// back to the system; up to 128 MB of free memory is kept.
void keepFreedMemoryForReuse();

}  // namespace ledgrix
