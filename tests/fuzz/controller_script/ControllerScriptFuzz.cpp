// Controller scripts and their logs: the bytes as a driver script's header
// and as the tail of a driver's log file. A header value never holds a line
// break, and the digest is one line.

#include "fuzz/FuzzInput.h"

#include "rack/controllers/ControllerRuntimeManager.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = VirodadFuzz::textFromBytes (data, size);
    const auto header = Virodad::parseDriverScriptHeader (text);
    VirodadFuzz::check (!header.name.containsAnyOf ("\r\n") && !header.supportedHardwareIds.containsAnyOf ("\r\n"),
                        "header values are single lines");

    const auto digest = Virodad::ControllerRuntimeManager::extractCompatLogLines (text);
    VirodadFuzz::check (!digest.containsAnyOf ("\r\n"), "the digest is one line");
    return 0;
}
