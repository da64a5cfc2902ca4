#pragma once

namespace Virodad
{
// From now on every heap block of 128 KiB or more is a mapping of its own,
// given back to the system when freed. glibc otherwise raises that bound to
// the size of each large block freed (up to 32 MiB), so after one engine's
// render buffers are freed the next engine's come from the heap: zeroed by
// hand page by page, and kept by the heap once freed (a second render in a
// process ran slower and held hundreds of megabytes more). A no-op off glibc.
void keepLargeBlocksMapped() noexcept;
} // namespace Virodad
