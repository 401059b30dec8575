#!/usr/bin/env python3
"""Checks what a cross build gets wrong that the test suite run under wine cannot see.

    scripts/check-windows-build.py LINUX_BUILD_DIR WINDOWS_BUILD_DIR

1. The DLL exports exactly the Unity entry points (the .def file's list) and imports only
   Windows system DLLs.
2. Every DllImport entry point of the C# scripts we ship exists in the exports of both
   the DLL and the .so.
3. Audio through the DLL under wine equals the Linux library's within 1e-5 on the demo
   and on a table of settings; with Power off the two are identical.
4. The editor rendered under wine matches the Linux render except for text pixels: at
   most 1 % of the pixels differ by more than 2 levels in any channel (where the two
   differ at all, it is where the font rasterisers differ).

Needs an X server (run under xvfb-run) and scripts/wine-run.sh's prefix. Python's
standard library only: the WAV and PNG files are the host's own simple formats.
"""

import array
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOLERANCE = 1e-5
TEXT_PIXEL_FRACTION = 0.01
PIXEL_LEVELS = 2

# Windows' own DLLs (and the C runtime every Windows has); nothing else may be imported.
SYSTEM_DLLS = {
    "advapi32.dll", "comdlg32.dll", "dxgi.dll", "gdi32.dll", "imm32.dll", "kernel32.dll",
    "msvcrt.dll", "ole32.dll", "oleaut32.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
    "version.dll", "wininet.dll", "winmm.dll", "ws2_32.dll", "wsock32.dll", "rpcrt4.dll",
    "uuid.dll", "opengl32.dll", "comctl32.dll", "dwmapi.dll", "uxtheme.dll", "d2d1.dll",
    "dwrite.dll", "d3d11.dll", "winspool.drv", "setupapi.dll", "crypt32.dll",
}

# Settings the audio goes through on both platforms: the defaults, each ratio and switch
# that changes the path, extremes of the time constants, and Power off.
SETTINGS = [
    [],
    ["Input=12"],
    ["Input=24", "Ratio=All Buttons In", "Attack=0.02", "Release=50"],
    ["Input=18", "Ratio=2:1", "Release=1100", "SC HPF=250"],
    ["Input=30", "Ratio=20:1", "Clip On=Off", "Output=-6"],
    ["Input=20", "Limit=Off", "Clip Drive=12"],
    ["Input=12", "Power=Off"],
    ["Input=36", "Clip Drive=24", "Limit=On", "Power=Off"],
]

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def run(command, **kwargs):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            stdin=subprocess.DEVNULL, **kwargs)
    if result.returncode != 0:
        raise RuntimeError("%s failed (%d):\n%s%s" % (" ".join(command), result.returncode,
                                                       result.stdout, result.stderr))
    return result.stdout


def def_file_exports():
    names = []
    in_exports = False
    with open(os.path.join(ROOT, "platform", "audioplugin_Tessivar.def")) as f:
        for line in f:
            line = line.split(";")[0].strip()
            if line == "EXPORTS":
                in_exports = True
            elif in_exports and line:
                names.append(line.split()[0])
    return sorted(names)


def dll_tables(dll):
    text = run(["x86_64-w64-mingw32-objdump", "-p", dll])
    imports = sorted({m.lower() for m in re.findall(r"DLL Name: (\S+)", text)})
    table = text.split("[Ordinal/Name Pointer] Table", 1)
    exports = sorted(re.findall(r"^\s*\[\s*\d+\]\s+(\S+)\s*$", table[1], re.M)) if len(table) > 1 else []
    return exports, imports


def so_exports(so):
    text = run(["nm", "-D", "--defined-only", so])
    return {line.split()[-1] for line in text.splitlines() if " T " in line}


def dll_imports_of_scripts(directory):
    names = set()
    for file in sorted(os.listdir(directory)):
        if file.endswith(".cs"):
            with open(os.path.join(directory, file)) as f:
                text = f.read()
            for m in re.finditer(r"\[DllImport\s*\([^)]*\)\]\s*(?:(?:private|public|internal|static|extern|unsafe)\s+)*"
                                 r"[\w.<>\[\]*]+\s+(\w+)\s*\(", text):
                names.add(m.group(1))
    return names


def read_wav(path):
    """A 32-bit float WAV file, as the host writes them, as (channels, rate, samples)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise RuntimeError(path + " is not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
        elif tag == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise RuntimeError(path + " has no format or no data")
    code, channels, rate, _, _, bits = fmt
    if code not in (3, 0xFFFE) or bits != 32:
        raise RuntimeError(path + " is not 32-bit float")
    values = array.array("f")
    values.frombytes(samples[:len(samples) - len(samples) % 4])
    return channels, rate, values


def read_png(path):
    """An 8-bit RGB or RGBA, non-interlaced PNG (as JUCE writes them) as (w, h, channels, rows)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise RuntimeError(path + " is not a PNG file")
    pos, idat = 8, b""
    while pos < len(data):
        size, tag = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + size]
        if tag == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif tag == b"IDAT":
            idat += body
        pos += 12 + size
    if depth != 8 or interlace != 0 or colour not in (2, 6):
        raise RuntimeError(path + ": only 8-bit RGB(A) non-interlaced PNGs are read here")
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(h):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, bpp, rows


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2

    linux, windows = (os.path.abspath(d) for d in sys.argv[1:])
    so = os.path.join(linux, "Tessivar_artefacts/Release/Unity/audioplugin_Tessivar.so")
    dll = os.path.join(windows, "Tessivar_artefacts/Release/Unity/audioplugin_Tessivar.dll")
    stripped = os.path.join(windows, "Tessivar_artefacts/Release/Unity/stripped/audioplugin_Tessivar.dll")
    linux_host = os.path.join(linux, "TessivarHost_artefacts/Release/tessivar-host")
    windows_host = os.path.join(windows, "TessivarHost_artefacts/Release/tessivar-host.exe")
    wine = [os.path.join(ROOT, "scripts/wine-run.sh"), os.path.join(windows, "wine-prefix")]

    # 1. Export and import tables, of the DLL and of the copy that ships.
    expected = def_file_exports()
    for library in (dll, stripped):
        exports, imports = dll_tables(library)
        if exports != expected:
            fail("%s exports %s, expected exactly %s" % (library, exports, expected))
        foreign = [d for d in imports if d not in SYSTEM_DLLS]
        if foreign:
            fail("%s imports DLLs that are not Windows' own: %s" % (library, foreign))
    print("exports: %d Unity entry points; imports: %s" % (len(expected), " ".join(dll_tables(dll)[1])))

    # 2. The C# scripts' DllImports, against both libraries.
    so_names = so_exports(so)
    for directory, names in ((os.path.dirname(so), so_names), (os.path.dirname(dll), set(dll_tables(dll)[0]))):
        wanted = dll_imports_of_scripts(directory)
        if not wanted:
            fail("no DllImport found in the scripts beside " + directory)
        missing = sorted(wanted - names)
        if missing:
            fail("scripts beside %s import entry points the library lacks: %s" % (directory, missing))
    print("C# DllImports: %s" % " ".join(sorted(dll_imports_of_scripts(os.path.dirname(dll)))))

    with tempfile.TemporaryDirectory(prefix="tessivar-cross-") as tmp:
        # 3. Audio, on the demo signal, under each setting.
        worst = 0.0
        for index, settings in enumerate(SETTINGS):
            sets = [arg for s in settings for arg in ("--set", s)]
            out_linux = os.path.join(tmp, "linux-%d.wav" % index)
            out_windows = os.path.join(tmp, "windows-%d.wav" % index)
            run([linux_host, "process", "-o", out_linux] + sets)
            run(wine + [windows_host, "process", "-o", "Z:" + out_windows] + sets)
            a, b = read_wav(out_linux), read_wav(out_windows)
            if a[:2] != b[:2] or len(a[2]) != len(b[2]):
                fail("setting %s: the two outputs differ in format or length" % settings)
                continue
            diff = max((abs(x - y) for x, y in zip(a[2], b[2])), default=0.0)
            power_off = "Power=Off" in settings
            print("audio %-60s max |dll - so| = %.3g%s" % (" ".join(settings) or "(defaults)", diff,
                                                         " (Power off: must be 0)" if power_off else ""))
            if power_off and diff != 0.0:
                fail("setting %s: with Power off the DLL's output is not identical" % settings)
            if diff > TOLERANCE:
                fail("setting %s: the DLL's output differs by %g (bound %g)" % (settings, diff, TOLERANCE))
            worst = max(worst, diff)
        print("audio: largest difference %.3g over %d settings (bound %g)" % (worst, len(SETTINGS), TOLERANCE))

        # 4. The editor, still (no audio: the meters rest), with a few settings showing.
        render = ["render", "--frames", "20", "--set", "Input=12", "--set", "Ratio=8:1"]
        png_linux = os.path.join(tmp, "linux.png")
        png_windows = os.path.join(tmp, "windows.png")
        run([linux_host] + render + ["-o", png_linux])
        run(wine + [windows_host] + render + ["-o", "Z:" + png_windows])
        wa, ha, ca, rows_a = read_png(png_linux)
        wb, hb, cb, rows_b = read_png(png_windows)
        if (wa, ha, ca) != (wb, hb, cb):
            fail("the renders differ in size or format: %s vs %s" % ((wa, ha, ca), (wb, hb, cb)))
        else:
            differing = 0
            for ra, rb in zip(rows_a, rows_b):
                for x in range(wa):
                    p = x * ca
                    if any(abs(ra[p + k] - rb[p + k]) > PIXEL_LEVELS for k in range(ca)):
                        differing += 1
            fraction = differing / float(wa * ha)
            print("render: %d of %d pixels differ by more than %d levels (%.3f %%, bound %.1f %%)"
                  % (differing, wa * ha, PIXEL_LEVELS, 100 * fraction, 100 * TEXT_PIXEL_FRACTION))
            if fraction > TEXT_PIXEL_FRACTION:
                fail("the render under wine differs from the Linux render in %.2f %% of its pixels" % (100 * fraction))

    sizes = " ".join("%s %.1f MB" % (n, os.path.getsize(p) / 1e6) for n, p in (("dll", dll), ("stripped", stripped), ("so", so)))
    print("sizes: " + sizes)
    if failures:
        print("cross-build checks: %d failed" % len(failures))
        return 1
    print("cross-build checks: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
