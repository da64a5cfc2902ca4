/*
 * Sends the messages in list order with a pause between them and ends at the first cancel or
 * failed send. The result keeps the number sent up to then, so a partial transfer can be told from
 * a complete one.
 */
#include "interchange/sysex/SysExPacedSend.h"

namespace Virodad
{
SysExSendResult sendSysExMessagesPaced (const SysExFile& file, juce::int32 delayMs,
                                        const std::function<bool (const juce::MidiMessage&)>& send,
                                        const std::function<bool()>& shouldStop,
                                        const std::function<void (int, int)>& progress,
                                        const std::function<void (int)>& sleep)
{
    SysExSendResult result;
    const auto total = (int) file.messages.size();
    const auto stopRequested = [&] { return shouldStop && shouldStop(); };

    for (int i = 0; i < total; ++i)
    {
        if (stopRequested())
        {
            result.cancelled = true;
            return result;
        }
        // The failing message is not counted: if the third send fails, sent stays at 2.
        if (! send || ! send (file.messages[(size_t) i]))
        {
            result.failed = true;
            return result;
        }
        result.sent = i + 1;
        if (progress)
            progress (result.sent, total);

        if (i + 1 < total && delayMs > 0 && sleep)
        {
            for (auto left = delayMs; left > 0;)
            {
                if (stopRequested())
                {
                    result.cancelled = true;
                    return result;
                }
                // A 25 ms delay becomes sleeps of 10, 10 and 5 ms, with the stop check before
                // each.
                const auto slice = juce::jmin (10, left);
                sleep (slice);
                left -= slice;
            }
        }
    }
    return result;
}
} // namespace Virodad
