"""A standard WebSocket client (python3-websockets) against the control server.

Usage: websockets_client.py PORT CERTIFICATE PASSWORD
Trusts only the given certificate. Prints each failed check; exits 1 on any.
"""
import asyncio
import json
import ssl
import sys

import websockets

PORT, CERT, PASSWORD = int(sys.argv[1]), sys.argv[2], sys.argv[3]
URL = f"wss://localhost:{PORT}/v1/control"
failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


async def ask(ws, message):
    await ws.send(json.dumps(message))
    return json.loads(await asyncio.wait_for(ws.recv(), 5))


async def main():
    context = ssl.create_default_context(cafile=CERT)
    origin = f"https://localhost:{PORT}"
    async with websockets.connect(URL, ssl=context, origin=origin) as ws:
        hello = await ask(ws, {"type": "hello", "id": "h"})
        check(hello["data"]["authRequired"] is True, f"hello: {hello}")
        check(hello["data"]["authenticated"] is False, f"hello: {hello}")
        denied = await ask(ws, {"method": "transport.getState", "id": 1})
        check(denied["error"]["code"] == "AUTH_REQUIRED", f"before sign-in: {denied}")
        wrong = await ask(ws, {"type": "auth", "params": {"password": PASSWORD + "x"}})
        check(wrong["error"]["code"] == "AUTH_FAILED", f"wrong password: {wrong}")
        right = await ask(ws, {"type": "auth", "params": {"password": PASSWORD}})
        check(right["data"] == {"authenticated": True}, f"right password: {right}")
        answer = await ask(ws, {"method": "transport.getState", "id": 7, "params": {}})
        check(answer["id"] == "7" and answer["ok"] is True, f"command: {answer}")
        pong = await ws.ping(b"k")
        await asyncio.wait_for(pong, 2)
        text_pong = json.loads(await asyncio.wait_for(ws.recv(), 2))
        check(text_pong == {"type": "pong"}, f"pong message: {text_pong}")
        # After sign-in a message of 1 MiB passes.
        big = await ask(ws, {"method": "echo", "id": "big", "params": {"text": "x" * (1 << 20)}})
        check(big["ok"] is True, "1 MiB message after sign-in")

    try:
        async with websockets.connect(URL, ssl=context, origin="https://evil.example"):
            failures.append("a foreign origin was let in")
    except websockets.exceptions.InvalidStatusCode as e:
        check(e.status_code == 403, f"foreign origin status {e.status_code}")

    async with websockets.connect(URL, ssl=context, max_size=None) as ws:
        # Before sign-in 64 KiB is the most a message may hold.
        await ws.send("x" * (70 * 1024))
        try:
            await asyncio.wait_for(ws.recv(), 3)
            failures.append("an oversized message before sign-in was answered")
        except websockets.exceptions.ConnectionClosed:
            pass

    try:
        async with websockets.connect(URL, ssl=ssl.create_default_context()):
            failures.append("a client trusting only the system's authorities connected")
    except ssl.SSLCertVerificationError:
        pass


asyncio.run(main())
for failure in failures:
    print("FAILED:", failure)
print("done" if not failures else f"{len(failures)} failures")
sys.exit(1 if failures else 0)
