"""What the WebSocket test clients of the running shell share: the checks and reading until a condition."""
import asyncio
import json
import sys

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


async def messages_until(ws, done, seconds):
    """Every message that arrives until done(messages) holds or the time is up."""
    seen = []
    try:
        while not done(seen):
            seen.append(json.loads(await asyncio.wait_for(ws.recv(), seconds)))
    except asyncio.TimeoutError:
        pass
    return seen


def finish():
    """Prints each failed check and exits 1 on any."""
    for failure in failures:
        print("FAILED:", failure)
    print("done" if not failures else f"{len(failures)} failures")
    sys.exit(1 if failures else 0)
