#pragma once

// Decodes the cloud folders' cover images from the cache on a worker of its
// own, so a large picture never stalls the message thread. Results come back
// on the message thread. Owned by the browser panel.

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

namespace Virodad::Browser
{
class CloudFolderImageDecoder
{
public:
    // Files above this are refused as failed: a cover is a small picture.
    static constexpr juce::int64 maxImageBytes = 16 * 1024 * 1024;

    CloudFolderImageDecoder();
    ~CloudFolderImageDecoder();

    // onDone gets the image (null when the file is missing, too large or no
    // picture) on the message thread, unless this decoder is gone by then.
    void decode (const juce::File& file, std::function<void (const juce::Image&)> onDone);

    // The decode itself, on any thread.
    static juce::Image decodeFile (const juce::File& file);

private:
    // Hand-off: the job holds only the file and a weak reference back; its
    // answer is posted to the message thread and dropped there when this
    // decoder has gone. The pool is destroyed first, so no job outlives it.
    std::unique_ptr<juce::ThreadPool> pool;
    JUCE_DECLARE_WEAK_REFERENCEABLE (CloudFolderImageDecoder)
};
} // namespace Virodad::Browser
