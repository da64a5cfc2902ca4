#pragma once

namespace Virodad
{
// The browser's kinds of item that can sound as soon as they are picked, each
// with a preference of its own.
enum class AutoPreview : int
{
    samples,
    instruments,
    midi,
    trackPresets
};
} // namespace Virodad
