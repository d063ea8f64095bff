#!/usr/bin/env python3
"""Runs a Windows test program under Wine with two COM ports joined like a
null-modem cable: each port is a pseudo-terminal linked into the prefix's
dosdevices, and this script carries the bytes between the two masters.

usage: wine_com_pair.py FIRST SECOND -- wine64 program.exe [args...]
The program finds the port names in KX_TEST_COM and KX_TEST_COM_PEER."""
import os
import pty
import select
import subprocess
import sys
import tty


def main():
    sep = sys.argv.index("--")
    first, second = sys.argv[1], sys.argv[2]
    command = sys.argv[sep + 1:]
    prefix = os.environ.get("WINEPREFIX") or os.path.expanduser("~/.wine")
    dosdevices = os.path.join(prefix, "dosdevices")
    os.makedirs(dosdevices, exist_ok=True)
    masters = []
    for name in (first, second):
        master, slave = pty.openpty()
        tty.setraw(master)
        link = os.path.join(dosdevices, name.lower())
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(os.ttyname(slave), link)
        masters.append((master, slave, link))
    env = dict(os.environ, KX_TEST_COM=first.upper(), KX_TEST_COM_PEER=second.upper())
    child = subprocess.Popen(command, env=env)
    a, b = masters[0][0], masters[1][0]
    other = {a: b, b: a}
    try:
        while child.poll() is None:
            ready, _, _ = select.select([a, b], [], [], 0.05)
            for fd in ready:
                try:
                    data = os.read(fd, 4096)
                except OSError:
                    continue
                if data:
                    os.write(other[fd], data)
    finally:
        for master, slave, link in masters:
            os.remove(link)
            os.close(master)
            os.close(slave)
    return child.wait()


if __name__ == "__main__":
    sys.exit(main())
