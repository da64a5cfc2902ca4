"""Listens to the running shell's monitor stream (python3-websockets).

Usage: monitor_stream_client.py PORT CERTIFICATE OUTPUT FLOATS
Trusts only the given certificate. Starts the monitor stream, writes the
stream's format (one JSON line) and then the first FLOATS samples of the
binary frames, as they came, to OUTPUT. Exits 1 with a message on failure.
"""
import asyncio
import json
import ssl
import sys

import websockets

PORT, CERT, OUTPUT, FLOATS = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
URL = f"wss://localhost:{PORT}/v1/control"


async def main():
    context = ssl.create_default_context(cafile=CERT)
    async with websockets.connect(URL, ssl=context, max_size=None) as ws:
        await ws.send(json.dumps({"method": "mixer.startMonitorStream", "id": 1, "params": {}}))
        fmt = None
        samples = bytearray()
        while len(samples) < FLOATS * 4:
            message = await asyncio.wait_for(ws.recv(), 20)
            if isinstance(message, bytes):
                if fmt is None:
                    print("FAILED: a binary frame before the reply")
                    return 1
                samples += message
                continue
            reply = json.loads(message)
            if reply.get("id") == "1":
                if reply.get("ok") is not True:
                    print(f"FAILED: {reply}")
                    return 1
                fmt = reply["data"]
        await ws.send(json.dumps({"method": "mixer.stopMonitorStream", "id": 2, "params": {}}))
        with open(OUTPUT, "wb") as out:
            out.write((json.dumps(fmt) + "\n").encode())
            out.write(bytes(samples[: FLOATS * 4]))
    return 0


sys.exit(asyncio.run(main()))
