#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// "Show in OS": a file is shown selected in its folder through the desktop's
// file-manager call (org.freedesktop.FileManager1.ShowItems); a folder, or a
// file's folder when that call fails, opens with xdg-open. The call waits on
// a worker, never on the message thread: its answer may be slow or never come.
namespace Virodad::FileManagerReveal
{
// Runs a program with its arguments (no shell reads them) and answers its exit
// code, or -1 when it did not start or did not end within timeoutMs.
using Runner = std::function<int (const juce::StringArray& arguments, int timeoutMs)>;
// Starts xdg-open with a path or address and does not wait. Message thread.
using Opener = std::function<void (const juce::String& pathOrAddress)>;

// "file://" and the path with every byte but letters, digits, "-._~/" percent-encoded.
juce::String fileUri (const juce::File& file);
// The session-bus call that selects the file in its folder.
juce::StringArray showItemsCall (const juce::File& file);

// Message thread; returns at once. Empty seams run the real programs.
void show (const juce::File& target, Runner run = {}, Opener open = {});
} // namespace Virodad::FileManagerReveal
