/*
 * Sorts the objects of a snapshot tree that carry a sample hash into those left alone, those
 * pointed at a cached file and those listed for download. A recursive walk hands each object to
 * one callback, which edits it in place or files it under its hash. The entries hold references to
 * the tree's own objects, so a path set on one later shows up in the tree.
 */
#include "shell/ops/CloudSnapshotSamples.h"

#include "cloud/CloudHashes.h"
#include "cloud/CloudSampleSync.h"

namespace Virodad
{
namespace
{
// Every object, depth first, before its members.
void visitObjects (const juce::var& node, const std::function<void (juce::DynamicObject&)>& visit)
{
    if (auto* object = node.getDynamicObject())
    {
        // The visit may add a property, so it runs before the loop over the object's properties
        // starts, not during it.
        visit (*object);
        for (const auto& property : object->getProperties())
            visitObjects (property.value, visit);
    }
    else if (auto* array = node.getArray())
    {
        for (const auto& element : *array)
            visitObjects (element, visit);
    }
}
} // namespace

std::map<juce::String, PendingCloudSample> planCloudSampleDownloads (const juce::var& tree,
                                                                     const std::function<juce::File (const juce::String&)>& cached)
{
    std::map<juce::String, PendingCloudSample> pending;
    visitObjects (tree, [&] (juce::DynamicObject& object)
                  {
                      const auto hash = object.getProperty ("sampleHash").toString();
                      if (hash.isEmpty())
                          return;
                      const auto path = object.getProperty ("sampleFilePath").toString();
                      // juce::File expects an absolute path, so a relative one is ruled out before
                      // the file is built.
                      if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
                          return;
                      // Only a content hash names a cache file or a blob.
                      if (!isCloudContentHash (hash))
                          return;
                      if (const auto file = cached ? cached (hash) : juce::File(); file.existsAsFile())
                      {
                          object.setProperty ("sampleFilePath", file.getFullPathName());
                          return;
                      }
                      // Two objects with the same hash share one entry, so the sample is listed
                      // once with both objects.
                      auto& entry = pending[hash];
                      if (entry.extension.isEmpty())
                          entry.extension = VirodadCollab::CloudSampleSync::cacheExtensionFor (path);
                      entry.objects.push_back (&object);
                  });
    return pending;
}
} // namespace Virodad
