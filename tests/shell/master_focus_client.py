"""A standard WebSocket client (python3-websockets) of the running shell's control server.

Usage: master_focus_client.py PORT CERTIFICATE
Trusts only the given certificate. Subscribes to "track.focus" and waits while
the test picks the master strip in the mixer again and again: two events must
say that no track has the focus (trackIndex -1), the second from a pick that
changed nothing in the project. Says so and exits 0, or prints what it heard
and exits 1.
"""
import asyncio
import json
import ssl
import sys

import websockets

PORT, CERT = int(sys.argv[1]), sys.argv[2]
URL = f"wss://localhost:{PORT}/v1/control"


async def main():
    context = ssl.create_default_context(cafile=CERT)
    heard = []
    async with websockets.connect(URL, ssl=context) as ws:
        await ws.send(json.dumps({"method": "state.subscribe", "id": 1, "params": {"topics": ["track.focus"]}}))
        try:
            while True:
                message = json.loads(await asyncio.wait_for(ws.recv(), 20))
                if message.get("type") == "event" and message.get("method") == "track.focus":
                    heard.append(message["params"])
                    if sum(1 for h in heard if h.get("trackIndex") == -1) >= 2:
                        return True
        except asyncio.TimeoutError:
            pass
    print(f"not two master focus events; heard {heard}")
    return False


if asyncio.run(main()):
    print("heard the master focus twice")
    sys.exit(0)
sys.exit(1)
