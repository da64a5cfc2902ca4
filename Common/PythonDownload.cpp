#include "Common/PythonDownload.h"

namespace Virodad
{
namespace
{
// Kept free of anything that varies: every value arrives in sys.argv.
constexpr const char* downloadProgram = R"PY(
import hashlib, os, sys, urllib.parse, urllib.request
url, expected, destination, label = sys.argv[1:5]
expected = expected.strip().lower()
if urllib.parse.urlparse(url).scheme != "https":
    print("The address of %s must use https." % label, flush=True)
    sys.exit(2)
if len(expected) != 64 or any(c not in "0123456789abcdef" for c in expected):
    print("No SHA-256 checksum is configured for %s." % label, flush=True)
    sys.exit(2)
part = destination + ".part"
digest = hashlib.sha256()
try:
    request = urllib.request.Request(url, headers={"User-Agent": "Virodad/1"})
    with urllib.request.urlopen(request, timeout=60) as answer, open(part, "wb") as out:
        while True:
            block = answer.read(1 << 20)
            if not block:
                break
            digest.update(block)
            out.write(block)
except Exception as error:
    try:
        os.remove(part)
    except OSError:
        pass
    print("Download of %s failed: %s" % (label, error), flush=True)
    sys.exit(1)
if digest.hexdigest() != expected:
    os.remove(part)
    print("Download of %s did not match its checksum." % label, flush=True)
    sys.exit(1)
os.replace(part, destination)
print("Downloaded %s." % label, flush=True)
)PY";
} // namespace

juce::StringArray pythonCheckedDownloadCommand (const juce::File& python, const juce::String& url,
                                                const juce::String& sha256, const juce::File& destination,
                                                const juce::String& label)
{
    return {python.getFullPathName(), "-c", downloadProgram, url, sha256, destination.getFullPathName(), label};
}
} // namespace Virodad
