#pragma once

#include "cloud/CloudSamplesClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class BrowserPanel;

namespace Virodad
{
// A sample of the cloud library made local for whoever asked for it: the
// file in the library cache when it is there (at the listed size, when the
// browser's listing gives one), else downloaded there through the browser's
// sample client, with the browser's row and download indicator kept in step
// and a failure shown to the user. Keys that would leave the cache name no file.
//
// Message thread only. Hand-off: the browser's client (or, for a kept request,
// a client of this object's own) runs the download on its worker thread and
// posts the result and progress back to the message thread; retire rule: a
// result that finds this object gone is dropped (weak reference), the browser
// is looked up again before every use, and an own client is retired (never
// joined here) when its download ends or this object goes.
class CloudLibrarySamples
{
public:
    struct Access
    {
        juce::String baseUrl, userName, password, token;
    };

    // A preview gives way to the next click; a drop must never be lost to one.
    enum class Request
    {
        supersededByTheNext,
        kept
    };

    struct Dependencies
    {
        std::function<juce::File()> cacheFolder;
        std::function<BrowserPanel*()> browser;
        std::function<void (const juce::String& title, const juce::String& text)> showMessage;
        // The account a kept request downloads with: the browser's own.
        std::function<Access()> access;
    };

    explicit CloudLibrarySamples (Dependencies dependencies);
    ~CloudLibrarySamples();

    // onReady gets the local file, always from a later message; it is not
    // called when the key is empty, the download fails or is superseded.
    // A kept request downloads on a client of its own, shared only by kept
    // requests of the same key, so a later preview cannot cancel it.
    void ensureCloudSampleCached (const juce::String& key, std::function<void (const juce::File&)> onReady,
                                  Request request = Request::supersededByTheNext);

    // What the user reads when a download failed with this status and error text.
    static juce::String failureMessage (int status, const juce::String& error);

private:
    void downloadFinished (const juce::String& key, const CloudSamplesClient::DownloadResult& result,
                           const std::function<void (const juce::File&)>& onReady);
    void downloadProgressed (const juce::String& key, float fraction);
    BrowserPanel* browser() const { return deps.browser ? deps.browser() : nullptr; }

    void startKeptDownload (const juce::String& key, const juce::File& folder, juce::int64 expectedSize,
                            std::function<void (const juce::File&)> onReady);

    Dependencies deps;
    struct KeptDownload
    {
        std::unique_ptr<CloudSamplesClient> client;
        std::vector<std::function<void (const juce::File&)>> waiters;
    };
    std::map<juce::String, KeptDownload> keptDownloads; // by key

    JUCE_DECLARE_WEAK_REFERENCEABLE (CloudLibrarySamples)
};
} // namespace Virodad
