#!/usr/bin/python3
"""Plots the CSV files that `vantorel simulate` and `vantorel compare` write.

    /usr/bin/python3 tools/plot.py FILE.csv [FILE.csv ...] [--out-dir DIR]

Each file's kind is known from its header line:

  SI trace    (simulate --si --trace)   tick,time_s,body,x_m,y_m,...   trajectories
  pixel trace (simulate --trace)        tick,scale,body,x,y,...        trajectories on the screen
  energy      (simulate --energy)       tick,time_s,kinetic_J,...      energy drift over time
  comparison  (compare --out)           tick,time_s,body,separation_m,...  separations and drifts

and one PNG is written per file, named like the file with .png (in DIR when given).
Trajectories have equal axes, in metres or, when the system spans more than a tenth of
an astronomical unit, in astronomical units; y grows downwards as on the screen.

Needs Debian's python3-matplotlib. Run it with /usr/bin/python3: another python3 first
on the PATH may not see Debian's packages.
"""

import argparse
import csv
import math
import os
import sys

ASTRONOMICAL_UNIT = 1.495978707e11  # metres
DAY = 86400.0  # seconds


def number(text):
    """A CSV field as a float; empty fields (figures with no meaning) become NaN."""
    if text is None or text == "":
        return math.nan
    return float(text)


def read_rows(path):
    with open(path, newline="") as f:
        reader = csv.reader(row for row in f if not row.startswith("#"))
        header = next(reader, None)
        if header is None:
            raise ValueError(f"{path}: empty file")
        rows = [dict(zip(header, row)) for row in reader if row]
    return header, rows


def kind_of(header):
    h = ",".join(header)
    if h.startswith("tick,time_s,body,x_m,y_m"):
        return "si-trace"
    if h.startswith("tick,scale,body,x,y"):
        return "pixel-trace"
    if h.startswith("tick,time_s,kinetic_J"):
        return "energy"
    if h.startswith("tick,time_s,body,separation_m"):
        return "comparison"
    return None


def time_axis(seconds):
    """Times in seconds, or days for runs longer than three days, and the axis label."""
    finite = [t for t in seconds if math.isfinite(t)]
    if finite and max(finite) > 3 * DAY:
        return [t / DAY for t in seconds], "time (days)"
    return seconds, "time (s)"


def by_body(rows):
    bodies = {}
    for row in rows:
        bodies.setdefault(int(row["body"]), []).append(row)
    return bodies


def plot_trajectories(plt, rows, pixels, title):
    figure, axes = plt.subplots(figsize=(7, 7))
    xs, ys = ("x", "y") if pixels else ("x_m", "y_m")
    points = [(number(r[xs]), number(r[ys])) for r in rows]
    finite = [(x, y) for x, y in points if math.isfinite(x) and math.isfinite(y)]
    # The span: the larger side of the box that holds every finite point.
    extent = max(max(x for x, _ in finite) - min(x for x, _ in finite),
                 max(y for _, y in finite) - min(y for _, y in finite)) if finite else 0
    if pixels:
        unit, divisor = "pixels", 1.0
    elif extent > 0.1 * ASTRONOMICAL_UNIT:
        unit, divisor = "AU", ASTRONOMICAL_UNIT
    else:
        unit, divisor = "m", 1.0
    for body, body_rows in sorted(by_body(rows).items()):
        x = [number(r[xs]) / divisor for r in body_rows]
        y = [number(r[ys]) / divisor for r in body_rows]
        (line,) = axes.plot(x, y, linewidth=1, label=f"body {body}")
        axes.plot(x[:1], y[:1], "o", color=line.get_color(), markersize=4)
    axes.set_aspect("equal", adjustable="datalim")
    axes.invert_yaxis()  # y grows downwards, as on the screen
    axes.set_xlabel(f"x ({unit})")
    axes.set_ylabel(f"y ({unit}, downwards)")
    axes.set_title(title or ("Trajectories on the screen" if pixels else "Trajectories"))
    axes.grid(True, linewidth=0.3)
    axes.legend(fontsize="small")
    return figure


def plot_energy(plt, rows, title):
    figure, axes = plt.subplots(figsize=(8, 4.5))
    t, label = time_axis([number(r["time_s"]) for r in rows])
    drift = [number(r["drift"]) for r in rows]
    axes.plot(t, drift, linewidth=1)
    axes.set_xlabel(label)
    axes.set_ylabel("energy drift (E - E0) / |E0|")
    axes.set_title(title or "Energy drift")
    axes.grid(True, linewidth=0.3)
    axes.ticklabel_format(axis="y", style="sci", scilimits=(-3, 3))
    return figure


def plot_comparison(plt, rows, title):
    figure, (top, bottom) = plt.subplots(2, 1, figsize=(8, 7), sharex=True)
    for body, body_rows in sorted(by_body(rows).items()):
        t, label = time_axis([number(r["time_s"]) for r in body_rows])
        top.plot(t, [number(r["separation_m"]) for r in body_rows], linewidth=1, label=f"body {body}")
    top.set_ylabel("separation from the reference (m)")
    top.set_title(title or "The program's integrator against the reference")
    top.grid(True, linewidth=0.3)
    top.legend(fontsize="small")
    first = next(iter(sorted(by_body(rows).items())), (None, []))[1]
    t, label = time_axis([number(r["time_s"]) for r in first])
    bottom.plot(t, [number(r["drift"]) for r in first], linewidth=1, label="program (single precision)")
    bottom.plot(t, [number(r["reference_drift"]) for r in first], linewidth=1, label="reference (double)")
    bottom.set_xlabel(label)
    bottom.set_ylabel("energy drift")
    bottom.grid(True, linewidth=0.3)
    bottom.legend(fontsize="small")
    bottom.ticklabel_format(axis="y", style="sci", scilimits=(-3, 3))
    return figure


def main(argv):
    parser = argparse.ArgumentParser(description="Plots Vantorel's trace, energy and comparison CSV files.")
    parser.add_argument("files", nargs="+", metavar="FILE.csv")
    parser.add_argument("--out-dir", help="write the PNGs here instead of beside each CSV")
    parser.add_argument("--title", help="title of every plot instead of the default one")
    args = parser.parse_args(argv)

    try:
        import matplotlib
    except ImportError:
        print("plot.py: matplotlib is missing: apt-get install python3-matplotlib, "
              "and run this with /usr/bin/python3", file=sys.stderr)
        return 3
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    status = 0
    for path in args.files:
        try:
            header, rows = read_rows(path)
        except (OSError, ValueError) as error:
            print(f"plot.py: {error}", file=sys.stderr)
            status = 1
            continue
        kind = kind_of(header)
        if kind is None:
            print(f"plot.py: {path}: not a file vantorel writes (header {','.join(header)})", file=sys.stderr)
            status = 1
            continue
        if not rows:
            print(f"plot.py: {path}: no rows to plot", file=sys.stderr)
            status = 1
            continue
        if kind == "si-trace":
            figure = plot_trajectories(plt, rows, False, args.title)
        elif kind == "pixel-trace":
            figure = plot_trajectories(plt, rows, True, args.title)
        elif kind == "energy":
            figure = plot_energy(plt, rows, args.title)
        else:
            figure = plot_comparison(plt, rows, args.title)
        stem = os.path.splitext(os.path.basename(path))[0] + ".png"
        out = os.path.join(args.out_dir, stem) if args.out_dir else os.path.splitext(path)[0] + ".png"
        figure.tight_layout()
        figure.savefig(out, dpi=100)
        plt.close(figure)
        print(out)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
