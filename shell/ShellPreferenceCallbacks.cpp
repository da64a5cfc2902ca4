// The preferences the settings dialogs change that the shell keeps itself:
// each setter validates, applies at once and saves.

#include "shell/AppShell.h"

#include "Common/AppLog.h"

void AppShell::setUiScaleFactor (double factor)
{
    values.uiScaleFactor = juce::jlimit (0.5, 2.0, factor);
    juce::Desktop::getInstance().setGlobalScaleFactor ((float)values.uiScaleFactor);
    saveSettings();
}

void AppShell::setFocusDimPercent (int percent)
{
    values.focusDimPercent = juce::jlimit (0, 50, percent);
    repaint();
    saveSettings();
}

void AppShell::setAudioWorkerCountPreference (int count)
{
    values.audioWorkerCountPreference = count < -1 ? -1 : juce::jmin (count, 32);
    engine.setRenderWorkerCount (values.audioWorkerCountPreference);
    saveSettings();
}

void AppShell::setRecordingBitDepth (int bits)
{
    values.recordingBitDepth = (bits == 16 || bits == 24 || bits == 32) ? bits : 24;
    saveSettings();
}

void AppShell::setRemotePort (int port)
{
    port = juce::jlimit (1025, 65535, port);
    if (port == values.remotePort)
        return;
    values.remotePort = port;
    saveSettings();
}

void AppShell::setRemoteEnabled (bool on)
{
    if (on == values.remoteEnabled)
        return;
    values.remoteEnabled = on;
    saveSettings();
}

void AppShell::setRemoteAllowNetwork (bool on)
{
    if (on == values.remoteAllowNetwork)
        return;
    values.remoteAllowNetwork = on;
    saveSettings();
}

void AppShell::setOctaveNumbering (const juce::String& naming)
{
    values.octaveNumbering = (naming == "C3" || naming == "C5") ? naming : juce::String ("C4");
    repaint();
    saveSettings();
}

void AppShell::setBackupInterval (const juce::String& interval)
{
    static const juce::StringArray offered{"Every 1 minutes", "Every 5 minutes", "Every 10 minutes",
                                           "Every 15 minutes"};
    values.backupInterval = offered.contains (interval) ? interval : juce::String ("Never");
    saveSettings();
}

void AppShell::setCheckForUpdatesAtStartup (bool on)
{
    values.checkForUpdatesAtStartup = on;
    saveSettings();
}

void AppShell::setReleaseChannel (const juce::String& channel)
{
    values.releaseChannel = channel.trim().isEmpty() ? juce::String ("stable") : channel.trim();
    saveSettings();
}

void AppShell::setUseProjectAbsoluteColors (bool on)
{
    values.useProjectAbsoluteColors = on;
    saveSettings();
}

void AppShell::setShowFps (bool on)
{
    values.showFps = on;
    saveSettings();
}
