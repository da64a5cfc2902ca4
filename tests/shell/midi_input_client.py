"""A standard WebSocket client (python3-websockets) of the running shell's "midi.input" topic.

Usage: midi_input_client.py PORT CERTIFICATE
Trusts only the given certificate. Before subscribing, injected MIDI must not
reach it; after subscribing, a note from "Keys" port 2 and a controller from
"Knobs" port 1 must each arrive as their source, port, status and data bytes,
and a device name holding BEL must come as strict JSON.
Prints each failed check; exits 1 on any.
"""
import asyncio
import json
import ssl
import sys

import websockets

from ws_client_support import check, finish, messages_until

PORT, CERT = int(sys.argv[1]), sys.argv[2]
URL = f"wss://localhost:{PORT}/v1/control"
def midi_events(seen):
    return [m["params"] for m in seen if m.get("type") == "event" and m.get("method") == "midi.input"]


async def inject(ws, ident, message):
    await ws.send(json.dumps({"method": "test.midi.inject", "id": ident, "params": {"messages": [message]}}))
    return await messages_until(ws, lambda s: any(m.get("id") == str(ident) for m in s), 5)


async def main():
    context = ssl.create_default_context(cafile=CERT)
    async with websockets.connect(URL, ssl=context) as ws:
        seen = await inject(ws, 1, {"note": 61, "sourceName": "Keys", "sourcePort": 2})
        seen += await messages_until(ws, lambda s: False, 0.5)
        check(not midi_events(seen), f"midi.input was not subscribed: {seen}")

        await ws.send(json.dumps({"method": "state.subscribe", "id": 2, "params": {"topics": ["midi.input"]}}))
        await messages_until(ws, lambda s: any(m.get("id") == "2" for m in s), 5)

        # A newer message replaces an unsent one, so each is sent until it arrives.
        cases = [
            ({"note": 64, "velocity": 90, "channel": 2, "sourceName": "Keys", "sourcePort": 2},
             {"source": "Keys", "port": 2, "status": 0x91, "data1": 64, "data2": 90}),
            ({"type": "cc", "controller": 7, "value": 33, "sourceName": "Knobs", "sourcePort": 1},
             {"source": "Knobs", "port": 1, "status": 0xB0, "data1": 7, "data2": 33}),
            # A control character in a name still gives strict JSON (json.loads refuses "\a").
            ({"type": "noteOff", "note": 64, "sourceName": "Bell\u0007", "sourcePort": 3},
             {"source": "Bell\u0007", "port": 3, "status": 0x80, "data1": 64, "data2": 0}),
        ]
        ident = 10
        for message, wanted in cases:
            arrived = False
            for _ in range(20):
                ident += 1
                seen = await inject(ws, ident, message)
                seen += await messages_until(ws, lambda s: wanted in midi_events(s), 0.3)
                if wanted in midi_events(seen):
                    arrived = True
                    break
            check(arrived, f"no midi.input {wanted}: last seen {seen}")


asyncio.run(main())
finish()
