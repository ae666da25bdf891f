"""Prints the benchmark table from hyperfine's JSON results and the peak RSS figures."""
import json
import platform
import subprocess
import sys

work, big_in, big_out, small_in, rss_small, rss_big = sys.argv[1], *map(int, sys.argv[2:])


def means(name):
    with open(f"{work}/{name}.json") as f:
        return {r["command"]: r for r in json.load(f)["results"]}


big, small = means("big"), means("small")
# The median: on a shared machine a few runs are slowed by the neighbours.
ft, dd = big["fonttab"]["median"], big["dd"]["median"]
ftMean, ddMean = big["fonttab"]["mean"], big["dd"]["mean"]
cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
print(f"Machine: {cpu}, {subprocess.getoutput('nproc')} cores, Linux {platform.release()}\n")
print("| measure | value | target |")
print("|---|---|---|")
print(f"| 64 MiB description ({big_in} bytes in, {big_out} out), fonttab, median (mean) | {ft * 1000:.1f} ms ({ftMean * 1000:.1f}) | |")
print(f"| dd bs=128k copying the same output bytes, median (mean) | {dd * 1000:.1f} ms ({ddMean * 1000:.1f}) | |")
print(f"| ratio fonttab / dd, of medians (of means) | {ft / dd:.2f} ({ftMean / ddMean:.2f}) | at most 3 |")
print(f"| peak RSS, 1 KiB description ({small_in} bytes) | {rss_small} KiB | |")
print(f"| peak RSS, 64 MiB description | {rss_big} KiB | at most 4096 KiB, within 256 KiB of the 1 KiB run |")
print(f"| wall time, 1 KiB description, mean | {small['fonttab-1k']['mean'] * 1000:.2f} ms | process start dominates |")
print(f"| cat of the same 1 KiB, a C program's start, mean | {small['cat-1k']['mean'] * 1000:.2f} ms | |")
