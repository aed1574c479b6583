#!/usr/bin/env python3
"""Times vbf2bin on the compressed inputs of make_inputs.py beside yardsticks, in one run:
`xz -dc` of an LZMA block's stream into a file, the bench's plain LZSS decoder on an LZSS
block's stream, and cp of the output that vbf2bin wrote (writing the same bytes). Runs
alternate (vbf2bin, yardstick, cp), and a figure is the median of the per-run ratios.
Peak resident memory by GNU time, in a run of its own. Then the targets:

- LZMA: at most 1.1 x xz -dc; peak at most 24 MiB and the stream's dictionary (8 MiB at
  preset 6).
- LZSS: at least 1.5 x as fast as the plain decoder; peak at most 24 MiB.
- A bomb (5 GiB of zeros, 800 KB): refused, peak at most 24 MiB.

And the library's LZSS encoder beside the greedy one (`lzss_tools compare`) on 32 MiB of
make_inputs.py's flash image (seed 5): its output at most 0.985 x the greedy output, at least
30 MB/s.

usage: compressed.py --vbf2bin PATH --lzss-tools PATH --inputs DIR [--runs N]
Exit status 1 when a target is missed.
"""
import argparse
import filecmp
import re
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

from make_inputs import flash_image

MiB = 1 << 20
PEAK = 24 * MiB
PRESET_6_DICTIONARY = 8 * MiB
LZMA_TARGET = 1.1          # x xz -dc
LZSS_TARGET = 1 / 1.5      # x the plain decoder
ENCODER_INPUT = 32 * MiB
ENCODER_SIZE_TARGET = 0.985  # x the greedy encoder's output
ENCODER_SPEED_TARGET = 30    # MB/s of input


def timed(command, cwd):
    start = time.perf_counter()
    done = subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start, done.returncode


def peak(command, cwd):
    with tempfile.NamedTemporaryFile("r") as out:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name, *command], cwd=cwd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(out.read().split()[-1]) * 1024


def measure(name, yardstick, args, work):
    """vbf2bin's median time, its ratios to the yardstick and to cp of its output, its peak."""
    inputs = Path(args.inputs).resolve()
    source, stream = inputs / f"{name}.vbf", inputs / f"{name}.stream"
    image, made = work / "out.bin", work / "yardstick.out"
    vbf2bin = [args.vbf2bin, "-O", image, source]
    others = {"xz -dc": ["sh", "-c", f'exec xz -dc "{stream}" > "{made}"'],
              "plain LZSS": [args.lzss_tools, "decode", stream, made]}
    other = others.get(yardstick)
    copy = ["cp", image, work / "copy.bin"]
    top = peak(vbf2bin, work)
    rows = []
    for _ in range(args.runs):
        image.unlink(missing_ok=True)
        ours, status = timed(vbf2bin, work)
        if status != 0:
            raise SystemExit(f"{name}: vbf2bin failed")
        made.unlink(missing_ok=True)
        theirs, _ = timed(other, work) if other else (ours, 0)
        (work / "copy.bin").unlink(missing_ok=True)
        copied, _ = timed(copy, work)
        rows.append((ours, ours / theirs, ours / copied))
    if other and not filecmp.cmp(image, made, shallow=False):
        raise SystemExit(f"{name}: vbf2bin's image differs from the {yardstick} output")
    return {"seconds": statistics.median(r[0] for r in rows),
            "x_yardstick": statistics.median(r[1] for r in rows) if other else None,
            "x_cp": statistics.median(r[2] for r in rows), "peak": top, "output": image.stat().st_size}


def encoders(lzss_tools, work):
    """{encoder: (stored bytes, MB/s)} of the library's and the greedy encoder on a flash image."""
    data = work / "flash.bin"
    data.write_bytes(flash_image(ENCODER_INPUT, 5))
    done = subprocess.run([lzss_tools, "compare", data], stdout=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise SystemExit("lzss_tools compare: the library's encoding is wrong or larger than the greedy one")
    rows = re.findall(r"^(greedy|library) (\d+) bytes ([\d.]+) MB/s$", done.stdout, re.MULTILINE)
    return {name: (int(size), float(speed)) for name, size, speed in rows}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vbf2bin", required=True)
    parser.add_argument("--lzss-tools", required=True)
    parser.add_argument("--inputs", required=True)
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    args.vbf2bin, args.lzss_tools = Path(args.vbf2bin).resolve(), Path(args.lzss_tools).resolve()
    held = True

    def verdict(text, ok):
        nonlocal held
        held = held and ok
        print(f"  {'ok  ' if ok else 'MISS'} {text}")

    cases = (("lzma_xz", "xz -dc", LZMA_TARGET, PEAK + PRESET_6_DICTIONARY),
             ("lzma_alone", "xz -dc", LZMA_TARGET, PEAK + PRESET_6_DICTIONARY),
             ("lzss_block", "plain LZSS", LZSS_TARGET, PEAK),
             ("lzss_firmware", None, None, PEAK))  # ten blocks: no one stream to set beside
    results = {}
    with tempfile.TemporaryDirectory(prefix="tessarin-bench-") as folder:
        for name, yardstick, _, _ in cases:
            results[name] = measure(name, yardstick, args, Path(folder))
        bomb = Path(args.inputs).resolve() / "lzma_bomb.vbf"
        bomb_command = [args.vbf2bin, "-O", Path(folder) / "bomb.bin", bomb]
        bomb_peak = peak(bomb_command, folder)
        bomb_seconds, bomb_status = timed(bomb_command, folder)
        encoded = encoders(args.lzss_tools, Path(folder))

    print(f"\ncompressed inputs, {args.runs} runs")
    print(f"  {'input':<15}{'output MiB':>11}{'median s':>10}{'x yardstick':>13}{'x cp of output':>16}{'peak MiB':>10}")
    for name, row in results.items():
        beside = "-" if row["x_yardstick"] is None else f"{row['x_yardstick']:.2f}"
        print(f"  {name:<15}{row['output'] / MiB:>11.1f}{row['seconds']:>10.3f}{beside:>13}"
              f"{row['x_cp']:>16.2f}{row['peak'] / MiB:>10.1f}")
    print(f"  {'lzma_bomb':<15}{'refused' if bomb_status == 1 else 'NOT REFUSED':>11}{bomb_seconds:>10.3f}"
          f"{'':>13}{'':>16}{bomb_peak / MiB:>10.1f}")
    print(f"\nLZSS encoders, {ENCODER_INPUT // MiB} MiB of a flash image (code, tables, erased flash)")
    print(f"  {'encoder':<15}{'stored MiB':>11}{'MB/s':>8}")
    for name, (size, speed) in encoded.items():
        print(f"  {name:<15}{size / MiB:>11.2f}{speed:>8.1f}")
    print("\ntargets (compressed)")
    for name, yardstick, target, most in cases:
        row = results[name]
        if target is not None:
            verdict(f"{name}: x {yardstick} {row['x_yardstick']:.2f} <= {target:.2f}", row["x_yardstick"] <= target)
        verdict(f"{name}: peak memory {row['peak'] / MiB:.1f} MiB <= {most / MiB:.0f} MiB", row["peak"] <= most)
    verdict("lzma_bomb: refused", bomb_status == 1)
    verdict(f"lzma_bomb: peak memory {bomb_peak / MiB:.1f} MiB <= {PEAK / MiB:.0f} MiB", bomb_peak <= PEAK)
    ratio = encoded["library"][0] / encoded["greedy"][0]
    verdict(f"LZSS encoder: x the greedy output {ratio:.4f} <= {ENCODER_SIZE_TARGET}", ratio <= ENCODER_SIZE_TARGET)
    verdict(f"LZSS encoder: {encoded['library'][1]:.1f} MB/s >= {ENCODER_SPEED_TARGET}",
            encoded["library"][1] >= ENCODER_SPEED_TARGET)
    return 0 if held else 1


if __name__ == "__main__":
    raise SystemExit(main())
