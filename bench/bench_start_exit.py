#!/usr/bin/env python3
"""Start and exit of the program beside a bare window, whole processes.

    python3 bench/bench_start_exit.py BUILD/bench [--rounds 15] [--series 2] [--cpu 1] [--folders 10000,100000]

Runs bench_tillory_quit (the program's own main, quitting on its first idle turn
after the window shows, through its own exit) and bench_bare_window (a bare
QMainWindow, four tabs, an emoji button and a Chinese combo item, quitting the
same way) alternately, offscreen, pinned to one core (--cpu, -1: not pinned).
Kinds: the bare window; the program in English, German and Chinese in an empty
working folder; in English in a folder of 10,000 and of 100,000 saved invoices.
Each kind runs in a HOME of its own that an untimed start set up (the everyday
start; a folder's index made by that start). Per series and kind: exec to exit,
exec to the window's first idle turn, and from there to the exit, in ms, and the
peak memory (ru_maxrss) in MiB, each as median [min - max]; then the ratios per
round to the bare window of the same round, and of the folders' windows to the
empty folder's."""
import json, os, shutil, statistics, subprocess, sys, tempfile, time

args = sys.argv[1:]
if not args or args[0].startswith("-"):
    sys.exit(__doc__)
build = os.path.abspath(args[0])
opts = dict(zip(args[1::2], args[2::2]))
rounds = int(opts.get("--rounds", 15))
series = int(opts.get("--series", 2))
cpu = int(opts.get("--cpu", 1))
folders = [int(n) for n in opts.get("--folders", "10000,100000").split(",") if n]
program = os.path.join(build, "bench_tillory_quit")
bare = os.path.join(build, "bench_bare_window")
if cpu >= 0:
    os.sched_setaffinity(0, {cpu})

scratch = tempfile.mkdtemp(prefix="start_exit.")

CLIENTS = ["Jovana Petrović - Šumadija d.o.o.", "Müller - Ölmühle GmbH", "García - Café del Sur S.L.",
           "王伟 - 中国贸易有限公司"]


def saved_record(i):
    year, month, day = 2015 + i // 10000, 1 + i % 12, 1 + i % 28
    date = f"{year:04d}-{month:02d}-{day:02d}"
    items = [{"name": "Čaj od nane", "description": "Opis stavke", "quantity": 1 + (i + l) % 9,
              "price": 10.5 + l, "discount": 0.0, "tax": 20.0, "total": 12.6} for l in range(3 + i % 5)]
    record = {"invoice_number": f"{year}-{1000 + i}", "invoice_date": date, "transaction_date": date,
              "due_date": date, "client": CLIENTS[i % 4], "items": items, "subtotal": 0.0, "tax": 0.0,
              "total": 0.0, "legal_clauses": "", "notes": "", "currency": "EUR", "format": "Universal"}
    return json.dumps(record, ensure_ascii=False, indent=4)


def make_folder(count):
    folder = os.path.join(scratch, f"invoices_{count}")
    os.makedirs(folder)
    for i in range(count):
        with open(os.path.join(folder, f"invoice_{2015 + i // 10000}-{1000 + i}.json"), "w", encoding="utf-8") as f:
            f.write(saved_record(i))
    return folder


class Kind:
    def __init__(self, name, binary, language=None, folder=None):
        self.name, self.binary, self.language, self.folder = name, binary, language, folder
        self.home = tempfile.mkdtemp(prefix="home.", dir=scratch)
        self.work = folder or os.path.join(self.home, "work")
        os.makedirs(self.work, exist_ok=True)
        if language:
            data = os.path.join(self.home, ".norvale_invoice", "data")
            os.makedirs(data)
            with open(os.path.join(data, "config.json"), "w") as f:
                f.write(json.dumps({"language": language}, indent=4))

    def run(self, stay_ms=0):
        mark = os.path.join(self.home, "idle")
        env = dict(os.environ, HOME=self.home, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=self.home,
                   BENCH_IDLE_FILE=mark, BENCH_STAY_MS=str(stay_ms))
        if os.path.exists(mark):
            os.remove(mark)
        start = time.monotonic()
        p = subprocess.Popen([self.binary], cwd=self.work, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(p.pid, 0)
        end = time.monotonic()
        if status != 0:
            sys.exit(f"{self.name}: exit status {status}")
        if not os.path.exists(mark):  # a program without the hook's mark: the whole run alone
            return {"total": (end - start) * 1000, "window": float("nan"), "exit": float("nan"),
                    "peak": usage.ru_maxrss / 1024}
        with open(mark) as f:
            idle = float(f.read()) / 1000
        return {"total": (end - start) * 1000, "window": (idle - start) * 1000, "exit": (end - idle) * 1000,
                "peak": usage.ru_maxrss / 1024}


def fmt(values, unit=""):
    return f"{statistics.median(values):7.1f}{unit} [{min(values):7.1f} - {max(values):7.1f}]"


kinds = [Kind("bare window", bare), Kind("Tillory, English", program, "en"), Kind("Tillory, German", program, "de"),
         Kind("Tillory, Chinese", program, "zh")]
for count in folders:
    print(f"making a folder of {count} saved invoices ...", flush=True)
    kinds.append(Kind(f"English, {count} invoices", program, "en", make_folder(count)))
# The untimed first start of each kind; a folder's lets the listing finish and the index be written.
for kind in kinds:
    kind.run(stay_ms=(5000 + len(os.listdir(kind.folder)) // 10 if kind.folder else 0))

pinned = f"pinned to cpu {cpu}" if cpu >= 0 else "not pinned"
print(f"{rounds} rounds a series, kinds alternating, each kind leading in turn; {pinned}; offscreen")
for s in range(series):
    runs = {k.name: [] for k in kinds}
    for r in range(rounds):
        for i in range(len(kinds)):
            kind = kinds[(i + r) % len(kinds)]
            runs[kind.name].append(kind.run())
    print(f"\nseries {s + 1}: median [min - max]")
    print(f"{'':26} {'exec to exit, ms':26} {'to the window, ms':26} {'window to exit, ms':26} {'peak, MiB':26}")
    for kind in kinds:
        rs = runs[kind.name]
        print(f"{kind.name:26} " + " ".join(fmt([x[key] for x in rs]) for key in ("total", "window", "exit", "peak")))
    base = runs["bare window"]
    print("ratio to the bare window of the same round (exec to exit; peak):")
    for kind in kinds[1:]:
        rs = runs[kind.name]
        t = [a["total"] / b["total"] for a, b in zip(rs, base)]
        m = [a["peak"] / b["peak"] for a, b in zip(rs, base)]
        print(f"  {kind.name:26} time {statistics.median(t):.2f}x [{min(t):.2f} - {max(t):.2f}]   "
              f"peak {statistics.median(m):.2f}x [{min(m):.2f} - {max(m):.2f}]")
    if folders:
        empty = runs["Tillory, English"]
        print("ratio of the window's time to the empty folder's of the same round:")
        for kind in kinds:
            if kind.folder:
                w = [a["window"] / b["window"] for a, b in zip(runs[kind.name], empty)]
                t = [a["total"] / b["total"] for a, b in zip(runs[kind.name], empty)]
                print(f"  {kind.name:26} window {statistics.median(w):.2f}x [{min(w):.2f} - {max(w):.2f}]   "
                      f"exec to exit {statistics.median(t):.2f}x [{min(t):.2f} - {max(t):.2f}]")
    sys.stdout.flush()
shutil.rmtree(scratch, ignore_errors=True)
