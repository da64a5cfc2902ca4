/*
 * Opens and closes the log for each line, so earlier lines survive a crashing plug-in.
 */
#include "scanner/ScanLog.h"

namespace Zurozuvu
{
void appendScanLog (const juce::File& logFile, const juce::String& line)
{
    if (logFile.getFullPathName().isEmpty())
        return;
    if (!logFile.exists())
        logFile.getParentDirectory().createDirectory();
    logFile.appendText (line + "\r\n", false, false, nullptr);
}
} // namespace Zurozuvu
