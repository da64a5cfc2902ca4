#include "editors/sample/SampleAudioClipboard.h"

namespace Virodad
{
SampleAudioClipboard& SampleAudioClipboard::instance()
{
    static SampleAudioClipboard clipboard;
    return clipboard;
}
} // namespace Virodad
