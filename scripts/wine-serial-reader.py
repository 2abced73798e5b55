#!/usr/bin/env python3
"""A serial reader on a pseudo-terminal, for a Windows program under Wine to read through a COM port.

    wine-serial-reader.py --link PATH --received FILE [--start TEXT] [--stop TEXT]
                          [--settle MS] [--limit S] code...

It links PATH to the reader's device (Wine's HKLM\\Software\\Wine\\Ports maps COM1 to PATH),
and each time a program has kept the device open for --settle ms it sends every code framed
by the start and stop texts (escapes \\r \\n \\t \\xHH), as a reader does when a tag passes.
What the program writes back goes to FILE. It ends after --limit seconds or on SIGTERM.
"""
import argparse
import os
import select
import signal
import sys
import time
import tty


def unescape(text):
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--link", required=True)
    ap.add_argument("--received", required=True)
    ap.add_argument("--start", default="\\x02")
    ap.add_argument("--stop", default="\\r")
    ap.add_argument("--settle", type=int, default=300)
    ap.add_argument("--limit", type=float, default=900)
    ap.add_argument("codes", nargs="+")
    a = ap.parse_args()
    start, stop = unescape(a.start), unescape(a.stop)

    master, slave = os.openpty()
    tty.setraw(slave)
    name = os.ttyname(slave)
    # No program holds the device now: from here the master reports a hang-up until one opens it.
    os.close(slave)
    if os.path.islink(a.link):
        os.unlink(a.link)
    os.symlink(name, a.link)
    open(a.received, "wb").close()
    print(name, flush=True)

    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(1))
    poller = select.poll()
    poller.register(master, select.POLLIN)
    end = time.monotonic() + a.limit
    opened_at = None
    sent = False
    try:
        while not stopping and time.monotonic() < end:
            events = dict(poller.poll(20))
            ev = events.get(master, 0)
            # What the program wrote just before it closed the device comes with the hang-up.
            if ev & select.POLLIN:
                try:
                    data = os.read(master, 4096)
                except OSError:
                    data = b""
                if data:
                    with open(a.received, "ab") as f:
                        f.write(data)
                    continue
            if ev & select.POLLHUP:
                opened_at, sent = None, False
                time.sleep(0.02)
                continue
            if opened_at is None:
                opened_at = time.monotonic()
            if not sent and time.monotonic() - opened_at >= a.settle / 1000:
                for code in a.codes:
                    os.write(master, start + code.encode("latin-1") + stop)
                print("sent", len(a.codes), "codes", flush=True)
                sent = True
    finally:
        if os.path.islink(a.link) and os.readlink(a.link) == name:
            os.unlink(a.link)
        os.close(master)
    return 0


if __name__ == "__main__":
    sys.exit(main())
