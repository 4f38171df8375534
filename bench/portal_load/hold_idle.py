#!/usr/bin/python3
"""Holds COUNT connections to 127.0.0.1:PORT that never finish a request,
each opened again as soon as the server closes it. MODE "head" (the
default): each sends half a request head, then one more header line every
5 s. MODE "body": each sends a whole head declaring a 100-byte body and one
byte of it, then one more byte every 10 s. Prints the number held once a
second to stderr; runs until killed."""
import selectors
import socket
import sys
import time

port, count = int(sys.argv[1]), int(sys.argv[2])
mode = sys.argv[3] if len(sys.argv) > 3 else "head"
if mode == "body":
    HEAD = (b"POST /api/admin/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
            b"Content-Length: 100\r\n\r\n{")
    TRICKLE_EVERY = 10.0
else:
    HEAD = b"GET /api/app-config HTTP/1.1\r\nHost: 127.0.0.1\r\n"
    TRICKLE_EVERY = 5.0

sel = selectors.DefaultSelector()
held = {}  # socket -> time of the last line sent


def open_one():
    s = socket.socket()
    try:
        s.connect(("127.0.0.1", port))
        s.sendall(HEAD)
    except OSError:
        s.close()
        return
    s.setblocking(False)
    sel.register(s, selectors.EVENT_READ)
    held[s] = time.monotonic()


def drop(s):
    sel.unregister(s)
    held.pop(s, None)
    s.close()


last_report = 0.0
while True:
    while len(held) < count:
        before = len(held)
        open_one()
        if len(held) == before:
            time.sleep(0.05)
            break
    for key, _ in sel.select(timeout=0.2):
        s = key.fileobj
        try:
            data = s.recv(4096)
        except OSError:
            data = b""
        if not data:
            drop(s)
    now = time.monotonic()
    for s, sent in list(held.items()):
        if now - sent >= TRICKLE_EVERY:
            try:
                s.send(b" " if mode == "body" else b"X-Idle: %d\r\n" % int(now))
                held[s] = now
            except OSError:
                drop(s)
    if now - last_report >= 1.0:
        print(f"held {len(held)}", file=sys.stderr, flush=True)
        last_report = now
