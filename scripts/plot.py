#!/usr/bin/python3
"""Draws the documentation's measured pictures from the CSV files that
`modhost plot all -o DATA` writes: python3 scripts/plot.py DATA OUT_DIR."""
import collections
import csv
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

DPI = 100


def rows(path):
    with open(path, newline="") as f:
        yield from csv.DictReader(f)


def save(fig, out_dir, name, dpi=DPI):
    path = os.path.join(out_dir, name)
    fig.savefig(path, dpi=dpi, metadata={"Software": None})
    plt.close(fig)
    print(path)


def filter_response(data, out_dir):
    curves = collections.OrderedDict()
    setting = None
    for r in rows(os.path.join(data, "filter_response.csv")):
        curves.setdefault(r["form"], collections.OrderedDict()).setdefault(
            int(r["stages"]), ([], []))
        f, db = curves[r["form"]][int(r["stages"])]
        f.append(float(r["freq_hz"]))
        db.append(float(r["db"]))
        setting = (r["cutoff_volts"], r["res_volts"])
    fig, axes = plt.subplots(2, 4, figsize=(14, 6.4), sharex=True)
    for ax, (form, by_stages) in zip(axes.flat, curves.items()):
        for stages, (f, db) in by_stages.items():
            ax.semilogx(f, db, color=plt.cm.viridis((stages - 1) / 7.5), lw=1.2,
                        label=f"{stages} stage{'s' if stages > 1 else ''}")
        ax.set_title(form)
        ax.set_ylim(-100, 60)
        ax.grid(True, which="both", alpha=0.3)
    axes.flat[0].legend(fontsize=7, ncol=2)
    for ax in axes[1]:
        ax.set_xlabel("Hz")
    for ax in axes[:, 0]:
        ax.set_ylabel("dB")
    axes.flat[-1].axis("off")
    fig.suptitle(f"Filter magnitude response, measured: Cutoff {setting[0]} V, Res {setting[1]} V, "
                 "Res Balancing Auto, 44.1 kHz")
    fig.tight_layout()
    save(fig, out_dir, "svf-response.png")


def osc_spectra(data, out_dir):
    spectra = collections.OrderedDict()
    info = {}
    for r in rows(os.path.join(data, "osc_spectra.csv")):
        key = (float(r["pitch_volts"]), r["waveform"])
        if key not in spectra:
            spectra[key] = ([], [])
            info[key] = (float(r["freq_hz"]), float(r["limit_hz"]), float(r["top_harmonic_hz"]))
        spectra[key][0].append(float(r["bin_hz"]))
        spectra[key][1].append(float(r["db"]))
    for pitch in sorted({p for p, _ in spectra}):
        waves = [w for p, w in spectra if p == pitch]
        fig, axes = plt.subplots(7, 3, figsize=(14, 17), sharex=True, sharey=True)
        for ax, wave in zip(axes.T.flat, waves):
            f, db = spectra[(pitch, wave)]
            freq, limit, top = info[(pitch, wave)]
            ax.plot(f, db, lw=0.6)
            ax.axvline(limit, color="red", lw=1, ls="--")
            ax.axvline(top, color="green", lw=0.8, ls=":")
            ax.set_title(wave, fontsize=10)
            ax.set_ylim(-140, 5)
            ax.grid(True, alpha=0.3)
        for ax in axes[-1]:
            ax.set_xlabel("Hz")
        freq, limit, _ = info[(pitch, waves[0])]
        fig.suptitle(f"Oscillator spectra at {freq:g} Hz (Pitch {pitch:g} V), dB relative to a "
                     f"10 V sine; red: Freq Limit {limit:g} Hz, green: highest harmonic played")
        fig.tight_layout(rect=(0, 0, 1, 0.98))
        save(fig, out_dir, f"osc-spectra-{freq:g}hz.png", dpi=72)


def envelope_shapes(data, out_dir):
    curves = collections.OrderedDict()
    for r in rows(os.path.join(data, "envelope_shapes.csv")):
        ms, v = curves.setdefault(r["shape"], ([], []))
        ms.append(float(r["ms"]))
        v.append(float(r["volts"]))
    fig, axes = plt.subplots(2, 7, figsize=(16, 5), sharex=True, sharey=True)
    for ax, (shape, (ms, v)) in zip(axes.flat, curves.items()):
        ax.plot(ms, v)
        ax.set_title(shape)
        ax.grid(True, alpha=0.3)
    for ax in axes[-1]:
        ax.set_xlabel("ms")
    for ax in axes[:, 0]:
        ax.set_ylabel("V")
    fig.suptitle("The fourteen stage shapes as the envelope plays them: 0 V to 10 V in 100 ms, "
                 "then back to 0 V")
    fig.tight_layout()
    save(fig, out_dir, "envelope-shapes.png")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: plot.py DATA_DIR OUT_DIR")
    data, out_dir = sys.argv[1:]
    os.makedirs(out_dir, exist_ok=True)
    filter_response(data, out_dir)
    osc_spectra(data, out_dir)
    envelope_shapes(data, out_dir)


if __name__ == "__main__":
    main()
