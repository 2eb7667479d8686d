#!/usr/bin/env python3
"""The book of real tunes: every tune of the abcmidi and abcm2ps example
books and of the test fixtures, repeated to 1,064 tunes, on a RAM disk.

  abcbook.py make BOOK              write the book
  abcbook.py time [--rounds N] [--other SVABC]
                                    svabc and abcm2ps on the book, alternating,
                                    N rounds each (default 5): medians, ratio;
                                    with another svabc (an older build) that
                                    one too, in the same rounds
  abcbook.py results DIR            svabc's scores of every tune, each saved
                                    plain and dumped by svdoc, and svmidi's MIDI
                                    file of each, into DIR (compare two such
                                    folders' plain, dumps, midi and svabc.txt
                                    with diff -r: the scores themselves are
                                    scrambled afresh each run)

Not part of the tests: abcm2ps's timings depend on the machine.
"""
import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SOURCES = ["/usr/share/doc/abcmidi/examples/*.abc", "/usr/share/doc/abcm2ps/examples/*.abc",
           os.path.join(ROOT, "tests/fixtures/*.abc")]
TUNES = 1064
RAMDISK = "/dev/shm"


def tunes_of(path):
    """Each tune from its X: line up to the next one, without the blank
    lines that end it."""
    with open(path, "rb") as f:
        lines = f.read().decode("utf-8", "replace").splitlines()
    tunes, current = [], None
    for line in lines:
        if line[:2] in ("X:", "x:"):
            current = []
            tunes.append(current)
        if current is not None:
            current.append(line)
    for t in tunes:
        while t and not t[-1].strip():
            t.pop()
    return tunes


def makebook(out):
    corpus = []
    for pattern in SOURCES:
        for path in sorted(glob.glob(pattern)):
            corpus += tunes_of(path)
    if not corpus:
        sys.exit("abcbook: no tunes found")
    with open(out, "w", encoding="utf-8") as f:
        for n in range(TUNES):
            tune = corpus[n % len(corpus)]
            # Numbered afresh, so that every tune has a file name of its own.
            f.write("X:%d\n" % (n + 1))
            f.write("\n".join(tune[1:]) + "\n\n")
    return len(corpus)


def tool(name, given):
    path = given or os.path.join(ROOT, "build/tests/tools", name)
    if not os.access(path, os.X_OK):
        sys.exit("abcbook: %s not built (%s)" % (name, path))
    return path


def timed(argv):
    """Wall clock and the processor time of the program, in seconds."""
    before = os.times()
    start = time.perf_counter()
    subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = os.times()
    return wall, (after.children_user - before.children_user) + (after.children_system - before.children_system)


def timing(args):
    programs = [("svabc", tool("svabc", args.svabc))]
    if args.other:
        programs.append(("other svabc", tool("svabc", args.other)))
    work = tempfile.mkdtemp(prefix="abcbook-", dir=RAMDISK)
    try:
        book = os.path.join(work, "book.abc")
        distinct = makebook(book)
        scores, ps = os.path.join(work, "scores"), os.path.join(work, "book.ps")
        runs = {name: [] for name, _ in programs}
        runs["abcm2ps"] = []
        for _ in range(args.rounds):
            for name, program in programs:
                shutil.rmtree(scores, ignore_errors=True)
                runs[name].append(timed([program, book, scores]))
            runs["abcm2ps"].append(timed(["abcm2ps", "-q", book, "-O", ps]))
        made = len(glob.glob(os.path.join(scores, "*.SVQ")))
        print("book: %d tunes (%d distinct), %d scores written" % (TUNES, distinct, made))
        anchor = [statistics.median(t[k] for t in runs["abcm2ps"]) for k in (0, 1)]
        anchor.append(min(t[0] for t in runs["abcm2ps"]))
        for name, times in runs.items():
            wall = statistics.median(t[0] for t in times)
            cpu = statistics.median(t[1] for t in times)
            # The fastest run too: on a shared machine the least disturbed.
            least = min(t[0] for t in times)
            print("%-12s wall %.3f s (%.2f of abcm2ps)  processor %.3f s (%.2f)  fastest %.3f s (%.2f)   walls: %s" %
                  (name, wall, wall / anchor[0], cpu, cpu / anchor[1], least, least / anchor[2],
                   " ".join("%.3f" % t[0] for t in times)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def results(args):
    svabc, svmidi, svdoc = tool("svabc", args.svabc), tool("svmidi", args.svmidi), tool("svdoc", args.svdoc)
    os.makedirs(args.dir, exist_ok=True)
    book = os.path.join(args.dir, "book.abc")
    makebook(book)
    scores = os.path.join(args.dir, "scores")
    shutil.rmtree(scores, ignore_errors=True)
    with open(os.path.join(args.dir, "svabc.txt"), "w") as log:
        subprocess.run([svabc, book, scores], stdout=log, stderr=subprocess.DEVNULL)
    midi, dumps, plain = (os.path.join(args.dir, d) for d in ("midi", "dumps", "plain"))
    for d in (midi, dumps, plain):
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
    same = os.path.join(RAMDISK, "abcbook-plain.svq")
    for score in sorted(glob.glob(os.path.join(scores, "*.SVQ"))):
        stem = os.path.splitext(os.path.basename(score))[0]
        subprocess.run([svmidi, score, os.path.join(midi, stem + ".mid")], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        with open(os.path.join(dumps, stem + ".txt"), "w") as out:
            subprocess.run([svdoc, "dump", score], stdout=out, stderr=subprocess.DEVNULL)
        # Saved under one name: a plain score holds its own file name, and
        # the time and the memory of its saving, which are left out.
        subprocess.run([svdoc, "save", "--plain", score, same], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if os.path.exists(same):
            with open(same, "rb") as f:
                lines = f.read().split(b"\n")
            os.remove(same)
            kept = [l for l in lines if not l.lstrip().startswith((b"datestamp ", b"memory "))]
            with open(os.path.join(plain, stem + ".svq"), "wb") as f:
                f.write(b"\n".join(kept))


def main():
    p = argparse.ArgumentParser(description="The book of real tunes through svabc and abcm2ps.")
    p.add_argument("--svabc")
    p.add_argument("--svmidi")
    p.add_argument("--svdoc")
    sub = p.add_subparsers(dest="command", required=True)
    m = sub.add_parser("make")
    m.add_argument("book")
    t = sub.add_parser("time")
    t.add_argument("--rounds", type=int, default=5)
    t.add_argument("--other", help="another svabc to time in the same rounds")
    r = sub.add_parser("results")
    r.add_argument("dir")
    args = p.parse_args()
    if args.command == "make":
        print("%d distinct tunes" % makebook(args.book))
    elif args.command == "time":
        timing(args)
    else:
        results(args)


if __name__ == "__main__":
    main()
