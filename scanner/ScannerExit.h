#pragma once

// Every exit after start-up: output flushed, then the process ends at once.
// No destructor runs, so no plug-in's tear-down can hang or crash the scan
// after its result is out.

namespace Zurozuvu
{
[[noreturn]] void exitScanner (int code);
}
