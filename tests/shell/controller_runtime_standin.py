"""Stands in for the controller driver run time: signs in to the control
server the way a driver does, with the token from its environment, using only
the standard library.

Writes to its --log-file: its arguments, whether the token was there, the
answer to a wrong token, to the right one and to a command, then DONE. Then
waits to be stopped, as a driver serving a device does.
"""
import base64
import json
import os
import socket
import ssl
import struct
import sys
import time
from urllib.parse import urlparse


def option(name):
    for i, a in enumerate(sys.argv):
        if a == name and i + 1 < len(sys.argv):
            return sys.argv[i + 1]
        if a.startswith(name + "="):
            return a[len(name) + 1:]
    return ""


log = open(option("--log-file"), "a", encoding="utf-8")


def note(text):
    log.write(text + "\n")
    log.flush()


def read_exact(s, n):
    data = b""
    while len(data) < n:
        chunk = s.recv(n - len(data))
        if not chunk:
            raise EOFError("connection closed")
        data += chunk
    return data


def send(s, message):
    payload = json.dumps(message).encode()
    head = bytes([0x81])
    if len(payload) < 126:
        head += bytes([0x80 | len(payload)])
    else:
        head += bytes([0x80 | 126]) + struct.pack(">H", len(payload))
    mask = os.urandom(4)
    s.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))


def receive(s):
    while True:
        first, second = read_exact(s, 2)
        length = second & 0x7F
        if length == 126:
            length = struct.unpack(">H", read_exact(s, 2))[0]
        elif length == 127:
            length = struct.unpack(">Q", read_exact(s, 8))[0]
        payload = read_exact(s, length)
        if first & 0x0F == 1:
            return json.loads(payload)


def main():
    note("ARGV " + json.dumps(sys.argv))
    token = os.environ.get("VIRODAD_CONTROL_TOKEN", "")
    note("TOKEN " + ("present" if token else "absent"))
    url = urlparse(option("--ws-url"))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    s = context.wrap_socket(socket.create_connection((url.hostname, url.port), 5), server_hostname=url.hostname)
    s.settimeout(10)
    key = base64.b64encode(os.urandom(16)).decode()
    s.sendall((f"GET {url.path} HTTP/1.1\r\nHost: {url.hostname}:{url.port}\r\nUpgrade: websocket\r\n"
               f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        head += read_exact(s, 1)
    note("UPGRADE " + head.split(b"\r\n")[0].decode())

    send(s, {"type": "hello", "id": "h"})
    note("HELLO authRequired=" + str(receive(s)["data"]["authRequired"]))
    send(s, {"type": "auth", "id": "w", "params": {"password": token + "0"}})
    note("WRONG " + str(receive(s).get("error", {}).get("code")))
    send(s, {"type": "auth", "id": "r", "params": {"password": token}})
    note("RIGHT " + json.dumps(receive(s).get("data")))
    send(s, {"method": "transport.getState", "id": "t", "params": {}})
    note("COMMAND ok=" + str(receive(s).get("ok")))
    note("DONE")
    time.sleep(120)


try:
    main()
except Exception as e:  # the test reads the reason from the log
    note("ERROR " + repr(e))
    time.sleep(120)
