#!/usr/bin/env python3
"""Start-up of the editor on a score against an empty Qt main window of the
same size, each started the same way on a virtual display: seconds from the
start of the process to its window's first picture, and for the editor to
the picture that shows the score's first page.

    startup.py EMPTYWINDOW SCORE QUENBY8 [QUENBY8 ...]

Several editors (a build before a change and one after) are started in
turn, each run beside the anchor; RUNS (5) rounds.

flushlog.so (built from flushlog.c beside this script) is preloaded into
both to log every picture sent to the display. The editor's page is the
last picture of a page's size in the seconds it is watched (WATCH, 3)."""
import os, subprocess, sys, tempfile, time, statistics

here = os.path.dirname(os.path.abspath(__file__))
anchor, score = sys.argv[1:3]
programs = [a for a in sys.argv[3:] if not a.startswith('--')]
runs = int(os.environ.get('RUNS', '5'))
# Seconds each start of the editor is watched.
watch = float(os.environ.get('WATCH', '3'))
lib = os.path.join(tempfile.gettempdir(), 'flushlog-%d.so' % os.getpid())
subprocess.run(['gcc', '-O2', '-shared', '-fPIC', '-o', lib, os.path.join(here, 'flushlog.c'), '-ldl'], check=True)

xvfb = subprocess.Popen(['Xvfb', '-displayfd', '1', '-screen', '0', '1400x1500x24', '-nolisten', 'tcp'],
                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
display = ':' + xvfb.stdout.readline().decode().strip()


def run(argv, home, seconds, done):
    log = os.path.join(home, 'flush.log')
    if os.path.exists(log):
        os.remove(log)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM='xcb', LD_PRELOAD=lib, FLUSHLOG=log,
               XDG_CONFIG_HOME=os.path.join(home, 'config'), XDG_DATA_HOME=os.path.join(home, 'data'),
               XDG_RUNTIME_DIR=os.path.join(home, 'run'))
    start = time.monotonic()
    p = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    events = []
    while time.monotonic() - start < seconds:
        time.sleep(0.05)
        if os.path.exists(log):
            events = [l.split() for l in open(log)]
            events = [(float(e[0]) - start, e[1], int(e[2]), int(e[3]), int(e[4]), int(e[5]), int(e[6])) for e in events]
            if done(events):
                break
    p.kill()
    p.wait()
    return events


def firstpicture(events):
    return events[0][0] if events else None


def pagepicture(events):
    # The last picture of a page's size: once the page is drawn nothing of
    # that size is sent again while the program waits.
    big = [e[0] for e in events if e[5] >= 500 and e[6] >= 500]
    return big[-1] if big else None


results = {'anchor': []}
for p in programs:
    results[p] = {'window': [], 'page': []}
size = ['1400', '1500']  # the editor's main window fills the virtual screen
with tempfile.TemporaryDirectory() as home:
    for d in ('config/Tollanby Software', 'data', 'run'):
        os.makedirs(os.path.join(home, d), exist_ok=True)
    os.chmod(os.path.join(home, 'run'), 0o700)
    with open(os.path.join(home, 'config/Tollanby Software/Scorevane.ini'), 'w') as f:
        f.write('[User]\nRuns=10\n')
    # One start of each to fill the caches: the later starts are measured.
    run([anchor] + size, home, 5, lambda e: firstpicture(e) is not None)
    for p in programs:
        run([p, score], home, watch, lambda e: False)
    for i in range(runs):
        a = run([anchor] + size, home, 5, lambda e: firstpicture(e) is not None)
        results['anchor'].append(firstpicture(a))
        line = 'run %d: anchor window %.3f s' % (i + 1, results['anchor'][-1] or -1)
        for p in programs:
            e = run([p, score], home, watch, lambda e: False)
            results[p]['window'].append(firstpicture(e))
            results[p]['page'].append(pagepicture(e))
            line += '; %s window %.3f s, page %s s' % (p, results[p]['window'][-1] or -1,
                                                     '%.3f' % results[p]['page'][-1] if results[p]['page'][-1] else 'not seen')
            if '--events' in sys.argv:
                line += ''.join('\n    %s' % (ev,) for ev in e)
        print(line)
xvfb.terminate()
a = statistics.median(results['anchor'])
print('median anchor window %.3f s' % a)
for p in programs:
    if not all(results[p]['page']):
        print('%s: the page was not seen in every run' % p)
        continue
    w, pg = statistics.median(results[p]['window']), statistics.median(results[p]['page'])
    print('median %s: window %.3f s (%.2fx the anchor), page %.3f s (%.2fx the anchor): page %.3f s after the '
          'anchor\'s window, %.3f s after its own' % (p, w, w / a, pg, pg / a, pg - a, pg - w))
