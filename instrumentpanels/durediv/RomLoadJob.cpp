#include "instrumentpanels/durediv/RomLoadJob.h"

#include <exception>

namespace Virodad::DURediv
{
RomLoadJob::Loader& RomLoadJob::loader()
{
    static Loader load = [] (const juce::File& folder) { return PcmLibrary::loadDevelopmentRoms (folder); };
    return load;
}

RomLoadJob::~RomLoadJob()
{
    if (cancelled != nullptr)
        cancelled->store (true);
    if (thread.joinable())
        thread.join();
}

bool RomLoadJob::start (const juce::File& folder)
{
    if (thread.joinable())
        return false;
    cancelled = std::make_shared<std::atomic<bool>> (false);
    // Made here: the weak reference's shared part is created on this thread only.
    juce::WeakReference<RomLoadJob> self (this);
    thread = std::thread ([self, folder, flag = cancelled, load = loader()]() mutable {
        Result result;
        result.folder = folder;
        try
        {
            result.library = load (folder);
        }
        catch (const std::exception& e)
        {
            result.library.reset();
            result.error = e.what();
        }
        if (flag->load())
            return;
        juce::MessageManager::callAsync ([self, result = std::move (result)]() mutable {
            if (auto* job = self.get())
                job->finish (std::move (result));
        });
    });
    return true;
}

void RomLoadJob::finish (Result result)
{
    // The thread has posted its last act; joining makes the job idle again.
    if (thread.joinable())
        thread.join();
    if (onFinished)
        onFinished (std::move (result));
}
} // namespace Virodad::DURediv
