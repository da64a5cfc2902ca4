"""A standard WebSocket client (python3-websockets) of the running shell's control server.

Usage: preset_topic_client.py PORT CERTIFICATE
Trusts only the given certificate. Subscribes to "plugin.preset" and waits for
the topic's events while the test steps the instrument from its editor window;
each must be the track's whole preset list naming its current preset. Prints
each failed check; exits 1 on any or when no event came.
"""
import asyncio
import json
import ssl
import sys

import websockets

PORT, CERT = int(sys.argv[1]), sys.argv[2]
URL = f"wss://localhost:{PORT}/v1/control"
NAMES = ["Pad", "Bass", "Lead", "Keys", "Pluck"]
failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


async def main():
    context = ssl.create_default_context(cafile=CERT)
    async with websockets.connect(URL, ssl=context) as ws:
        await ws.send(json.dumps({"method": "state.subscribe", "id": 1, "params": {"topics": ["plugin.preset"]}}))
        events = []
        try:
            while len(events) < 2:
                message = json.loads(await asyncio.wait_for(ws.recv(), 20))
                if message.get("type") == "event" and message.get("method") == "plugin.preset":
                    events.append(message["params"])
        except asyncio.TimeoutError:
            pass
        check(len(events) >= 2, f"two preset events, got {events}")
        for value in events:
            check(value.get("trackIndex") == 0, f"track: {value}")
            check(value.get("presetCount") == 5, f"count: {value}")
            check([p.get("name") for p in value.get("presets", [])] == NAMES, f"names: {value}")
            index = value.get("presetIndex")
            check(isinstance(index, int) and 0 <= index < 5 and value.get("presetName") == NAMES[index],
                  f"current: {value}")
        # Each event follows one step forward.
        if len(events) >= 2:
            check(events[1]["presetIndex"] == (events[0]["presetIndex"] + 1) % 5, f"steps: {events}")


asyncio.run(main())
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
