/*
 * Loads cover images on a one-thread pool and returns them through the message queue. A job
 * carries its own copy of the file and callback, so the caller need not keep either alive.
 */
#include "browser/CloudFolderImageDecoder.h"

#include "Common/FunctionPoolJob.h"

namespace Virodad::Browser
{
CloudFolderImageDecoder::CloudFolderImageDecoder() : pool (std::make_unique<juce::ThreadPool> (1)) {}

CloudFolderImageDecoder::~CloudFolderImageDecoder()
{
    pool->removeAllJobs (true, 2000); // a queued decode is dropped, a running one ends
    pool.reset();
}

juce::Image CloudFolderImageDecoder::decodeFile (const juce::File& file)
{
    // The size is checked before any loading. A file of exactly maxImageBytes still passes.
    if (!file.existsAsFile() || file.getSize() > maxImageBytes)
        return {};
    return juce::ImageFileFormat::loadFrom (file);
}

void CloudFolderImageDecoder::decode (const juce::File& file, std::function<void (const juce::Image&)> onDone)
{
    juce::WeakReference<CloudFolderImageDecoder> weak (this);
    pool->addJob (new FunctionPoolJob ("cloud folder image",
                                       [weak, file, onDone = std::move (onDone)] (juce::ThreadPoolJob& job)
                                       {
                                           // A job told to stop before decoding posts nothing, so
                                           // its onDone is never called.
                                           if (job.shouldExit())
                                               return;
                                           auto image = decodeFile (file);
                                           juce::MessageManager::callAsync (
                                               [weak, image, onDone]
                                               {
                                                   // Test and callback share one message, so a decoder
                                                   // destroyed on the message thread cannot vanish
                                                   // between them.
                                                   if (weak.get() != nullptr)
                                                       onDone (image);
                                               });
                                       }),
                  true);
}
} // namespace Virodad::Browser
