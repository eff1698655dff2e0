#!/usr/bin/env python3
"""Waits for a top-level X window to be mapped, and tells when (microseconds
since the epoch, the clock of bash's EPOCHREALTIME), from the X server's own
MapNotify event: no polling, no process started per look. The one way the
end-to-end runs and the benchmarks wait for a window.

    xwait.py [--class NAME] [--program PATH] PATTERN TIMEOUT_SECONDS READY_FILE

Connects to $DISPLAY (a local server without access control, as the test and
benchmark Xvfb screens), listens to the root window's children, writes
READY_FILE once listening (unless it is "-"), then prints
"WINDOW_ID MICROSECONDS" for the first matching window that is mapped (a
window already mapped when it starts counts, with the time of the look) and
exits 0; exits 1 after the timeout, 2 on an X error.
A window matches when:
  - its title (WM_NAME or _NET_WM_NAME, decoded as UTF-8, undecodable bytes
    replaced) contains a match of PATTERN, a Python regular expression;
  - with --class, the instance or class name of its WM_CLASS is NAME;
  - with --program, the process of its _NET_WM_PID runs PATH: its command
    line holds PATH or PATH's Windows form under Wine (Z: and backslashes).

Speaks the X11 core protocol itself over the local socket: Python's standard
library is all it needs.
"""
import collections
import os
import re
import select
import socket
import struct
import sys
import time

WM_NAME = 39
WM_CLASS = 67
ANY_TYPE = 0
SUBSTRUCTURE_NOTIFY = 1 << 19
PROPERTY_CHANGE = 1 << 22
CW_EVENT_MASK = 1 << 11
DESTROY_NOTIFY, UNMAP_NOTIFY, MAP_NOTIFY, PROPERTY_NOTIFY = 17, 18, 19, 28
VIEWABLE = 2


def now_us():
    return time.time_ns() // 1000


class XError(Exception):
    pass


class Connection:
    def __init__(self, display):
        m = re.fullmatch(r"(?:unix)?:(\d+)(?:\.\d+)?", display or "")
        if not m:
            raise XError("only a local display (:N) is supported, not %r" % display)
        path = "/tmp/.X11-unix/X" + m.group(1)
        self.sock = None
        for addr in (path, "\0" + path):
            try:
                s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                s.connect(addr)
                self.sock = s
                break
            except OSError:
                s.close()
        if self.sock is None:
            raise XError("cannot connect to %s" % display)
        self.buf = b""
        self.seq = 0
        self.events = collections.deque()
        self.sock.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
        head = self._read(8)
        extra = self._read(struct.unpack_from("<H", head, 6)[0] * 4)
        if head[0] != 1:
            raise XError("the server refused the connection: %r" % extra[: head[1]])
        vendor_len = struct.unpack_from("<H", extra, 16)[0]
        formats = extra[21]
        screens_at = 32 + (vendor_len + 3) // 4 * 4 + 8 * formats
        self.root = struct.unpack_from("<I", extra, screens_at)[0]

    def _read(self, n):
        while len(self.buf) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise XError("the X server closed the connection")
            self.buf += chunk
        out, self.buf = self.buf[:n], self.buf[n:]
        return out

    def _packet(self):
        p = self._read(32)
        if p[0] == 1:
            p += self._read(struct.unpack_from("<I", p, 4)[0] * 4)
        return p

    def send(self, data):
        self.seq = (self.seq + 1) & 0xFFFF
        self.sock.sendall(data)
        return self.seq

    def reply(self, seq):
        """The reply to request `seq`, or None when it ended in an error.
        Events read meanwhile are kept for next_event()."""
        while True:
            p = self._packet()
            if p[0] in (0, 1) and struct.unpack_from("<H", p, 2)[0] == seq:
                return p if p[0] == 1 else None
            if p[0] > 1:
                self.events.append(p)

    def sync(self):
        # GetInputFocus: a round trip that ends any error of what came before.
        self.reply(self.send(struct.pack("<BxH", 43, 1)))

    def next_event(self, deadline):
        while not self.events:
            if not self.buf:
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([self.sock], [], [], left)[0]:
                    return None
            p = self._packet()
            if p[0] > 1:
                self.events.append(p)
        return self.events.popleft()

    def intern(self, name):
        b = name.encode()
        pad = b"\0" * (-len(b) % 4)
        p = self.reply(self.send(struct.pack("<BBHHxx", 16, 0, 2 + (len(b) + 3) // 4, len(b)) + b + pad))
        return struct.unpack_from("<I", p, 8)[0] if p else 0

    def select_input(self, window, mask):
        self.send(struct.pack("<BxHIII", 2, 4, window, CW_EVENT_MASK, mask))

    def children(self, window):
        p = self.reply(self.send(struct.pack("<BxHI", 15, 2, window)))
        if not p:
            return []
        # No more windows than the reply holds.
        n = min(struct.unpack_from("<H", p, 16)[0], (len(p) - 32) // 4)
        return list(struct.unpack_from("<%dI" % n, p, 32))

    def viewable(self, window):
        p = self.reply(self.send(struct.pack("<BxHI", 3, 2, window)))
        return bool(p) and p[26] == VIEWABLE

    def prop(self, window, atom):
        p = self.reply(self.send(struct.pack("<BxHIIIII", 20, 6, window, atom, ANY_TYPE, 0, 4096)))
        if not p:
            return b""
        fmt = p[1]
        count = struct.unpack_from("<I", p, 16)[0]
        return p[32 : 32 + count * max(fmt, 8) // 8]


def runs_program(pid, path):
    """Whether process pid runs the program at path (Unix or Wine's Z: form)."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            cmd = f.read().replace(b"\0", b" ").decode("utf-8", "replace")
    except OSError:
        return False
    return path in cmd or ("Z:" + path.replace("/", "\\")) in cmd


def parse(argv):
    options, rest = {}, []
    i = 0
    while i < len(argv):
        if argv[i] in ("--class", "--program") and i + 1 < len(argv):
            options[argv[i]] = argv[i + 1]
            i += 2
        else:
            rest.append(argv[i])
            i += 1
    return options, rest


def main():
    options, args = parse(sys.argv[1:])
    if len(args) != 3:
        sys.stderr.write(__doc__)
        return 2
    pattern = re.compile(args[0])
    deadline = time.monotonic() + float(args[1])
    ready = args[2]
    want_class = options.get("--class")
    program = options.get("--program")
    try:
        x = Connection(os.environ.get("DISPLAY"))
        net_wm_name = x.intern("_NET_WM_NAME")
        net_wm_pid = x.intern("_NET_WM_PID") if program else 0
        watched = {WM_NAME, net_wm_name, WM_CLASS, net_wm_pid} - {0}
        x.select_input(x.root, SUBSTRUCTURE_NOTIFY)
        x.sync()

        def matches(w):
            if not any(atom and pattern.search(x.prop(w, atom).decode("utf-8", "replace"))
                       for atom in (WM_NAME, net_wm_name)):
                return False
            if want_class is not None:
                names = x.prop(w, WM_CLASS).split(b"\0")
                if want_class.encode() not in names[:2]:
                    return False
            if program is not None:
                pid = x.prop(w, net_wm_pid)
                if len(pid) < 4 or not runs_program(struct.unpack_from("<I", pid)[0], program):
                    return False
            return True

        def found(w, t):
            sys.stdout.write("%d %d\n" % (w, t))
            sys.stdout.flush()
            return 0

        for w in x.children(x.root):
            if x.viewable(w) and matches(w):
                return found(w, now_us())
        if ready != "-":
            with open(ready, "w") as f:
                f.write("ready\n")

        mapped = set()  # mapped children whose title did not match (yet)
        while True:
            e = x.next_event(deadline)
            if e is None:
                return 1
            code = e[0] & 0x7F
            if code == MAP_NOTIFY:
                t = now_us()
                w = struct.unpack_from("<I", e, 8)[0]
                # Titles (and the rest) set after mapping are caught by
                # PropertyNotify.
                x.select_input(w, PROPERTY_CHANGE)
                if matches(w):
                    return found(w, t)
                mapped.add(w)
            elif code == PROPERTY_NOTIFY:
                t = now_us()
                w, atom = struct.unpack_from("<II", e, 4)
                if w in mapped and atom in watched and matches(w):
                    return found(w, t)
            elif code in (UNMAP_NOTIFY, DESTROY_NOTIFY):
                mapped.discard(struct.unpack_from("<I", e, 8)[0])
    except (XError, OSError) as err:
        sys.stderr.write("xwait: %s\n" % err)
        return 2
    except (struct.error, IndexError):
        sys.stderr.write("xwait: a reply of the X server shorter than it says\n")
        return 2


if __name__ == "__main__":
    sys.exit(main())
