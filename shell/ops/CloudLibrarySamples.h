#pragma once

#include "cloud/CloudSamplesClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class BrowserPanel;

namespace Virodad
{
// A sample of the cloud library made local for whoever asked for it: the
// file in the library cache when it is there (at the listed size, when the
// browser's listing gives one), else downloaded there through the browser's
// sample client, with the browser's row and download indicator kept in step
// and a failure shown to the user. Keys that would leave the cache name no file.
//
// Message thread only. Hand-off: the browser's client runs the download on
// its worker thread and posts the result and progress back to the message
// thread; retire rule: a result that finds this object gone is dropped (weak
// reference), and the browser is looked up again before every use.
class CloudLibrarySamples
{
public:
    struct Dependencies
    {
        std::function<juce::File()> cacheFolder;
        std::function<BrowserPanel*()> browser;
        std::function<void (const juce::String& title, const juce::String& text)> showMessage;
    };

    explicit CloudLibrarySamples (Dependencies dependencies);

    // onReady gets the local file, always from a later message; it is not
    // called when the key is empty, the download fails or is superseded.
    void ensureCloudSampleCached (const juce::String& key, std::function<void (const juce::File&)> onReady);

    // What the user reads when a download failed with this status and error text.
    static juce::String failureMessage (int status, const juce::String& error);

private:
    void downloadFinished (const juce::String& key, const CloudSamplesClient::DownloadResult& result,
                           const std::function<void (const juce::File&)>& onReady);
    void downloadProgressed (const juce::String& key, float fraction);
    BrowserPanel* browser() const { return deps.browser ? deps.browser() : nullptr; }

    Dependencies deps;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CloudLibrarySamples)
};
} // namespace Virodad
