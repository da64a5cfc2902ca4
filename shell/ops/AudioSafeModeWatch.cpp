/*
 * Leaves audio safe mode at the first change that finds a device open; with the flag cleared,
 * later calls return at once.
 */
#include "shell/ops/AudioSafeModeWatch.h"

#include "Common/AppLog.h"
#include "app/audio/StartupMarkers.h"

namespace Virodad
{
void AudioSafeModeWatch::deviceChanged (bool deviceOpen)
{
    if (!audioSafeModeActive.load() || !deviceOpen)
        return;
    audioSafeModeActive = false;
    clearAudioDeviceOpenMarker();
    AppLog::write ("[Settings] audio device opened successfully - clearing audio safe mode");
}
} // namespace Virodad
