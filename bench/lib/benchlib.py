# What the benchmarks under bench/ share: the programs installed as a user installs them, the
# measurements (hyperfine medians of interleaved rounds, peak memory, callgrind instruction
# counts) and the row format bench/run gathers into one table.
#
# A benchmark is run as `bench/<topic>_<name> NEW_BUILD [BASELINE_BUILD]`; it prints any notes it
# likes and one line per row: row<TAB>peer<TAB>today<TAB>new<TAB>target, "today" being the
# baseline build's figure ("-" without one). It never fails on a figure.
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

# The PATH of a user's session on Debian; BENCH_PATH replaces it. The programs under test are
# not on it: they find cmd.exe beside themselves, as an installation does.
USER_PATH = os.environ.get("BENCH_PATH", "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games")

# Rounds of hyperfine runs, each round running every command in turn, so that a change in the
# machine's load falls on all of them alike; the median is taken over every run of every round.
ROUNDS = int(os.environ.get("BENCH_ROUNDS", "5"))


class Programs:
    """vosku and cmd.exe of one build, copied side by side into a bin directory of their own."""

    def __init__(self, build, work, label):
        self.label = label
        self.bin = os.path.join(work, "bin-" + label)
        os.makedirs(self.bin)
        for name in ("vosku", "cmd.exe"):
            shutil.copy2(os.path.join(build, name), os.path.join(self.bin, name))
        self.vosku = os.path.join(self.bin, "vosku")
        self.cmd = os.path.join(self.bin, "cmd.exe")


class Bench:
    """The work directory, the programs of the new build and of the baseline (None without one)."""

    def __init__(self):
        if len(sys.argv) < 2:
            sys.exit("usage: %s NEW_BUILD [BASELINE_BUILD]" % sys.argv[0])
        self.work = tempfile.mkdtemp(prefix="vosku-bench.")
        self.home = os.path.join(self.work, "home")
        os.makedirs(self.home)
        self.new = Programs(os.path.abspath(sys.argv[1]), self.work, "new")
        baseline = sys.argv[2] if len(sys.argv) > 2 else ""
        self.today = Programs(os.path.abspath(baseline), self.work, "today") if baseline else None
        os.chdir(self.work)

    def builds(self):
        """The builds to measure: the baseline first when there is one."""
        return [p for p in (self.today, self.new) if p is not None]

    def env(self, path=USER_PATH):
        env = dict(os.environ)
        env["PATH"] = path
        env["HOME"] = self.home
        return env

    def file(self, name, text):
        path = os.path.join(self.work, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def close(self):
        shutil.rmtree(self.work, ignore_errors=True)


def times(commands, shell=True, runs=10, warmup=2, rounds=ROUNDS):
    """Median wall time in seconds of each command (name -> (command text, environment)) over
    `rounds` rounds of hyperfine runs; commands of one environment share a hyperfine run. With
    shell=False the command is started directly (no pipes, no redirections); otherwise through sh,
    whose own start hyperfine subtracts."""
    samples = {name: [] for name in commands}
    groups = []
    for name, (command, env) in commands.items():
        for group in groups:
            if group[0] is env:
                group[1].append((name, command))
                break
        else:
            groups.append((env, [(name, command)]))
    out = os.path.join(tempfile.gettempdir(), "vosku-bench-%d.json" % os.getpid())
    for _ in range(rounds):
        for env, members in groups:
            argv = ["hyperfine", "--style", "none", "--warmup", str(warmup), "--runs", str(runs),
                    "--export-json", out]
            if not shell:
                argv.append("-N")
            for name, command in members:
                argv += ["-n", name, command]
            # hyperfine's warnings about outliers on a busy machine say nothing here.
            done = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, text=True)
            if done.returncode != 0:
                sys.exit("hyperfine failed:\n" + done.stderr)
            with open(out) as f:
                for result in json.load(f)["results"]:
                    samples[result["command"]] += result["times"]
    os.remove(out)
    return {name: statistics.median(values) for name, values in samples.items()}


def peak_kib(argv, env, runs=21, stdin_file=None):
    """Median peak resident memory in KiB of the program started directly, output discarded,
    its input read from `stdin_file` when one is given."""
    here = os.path.dirname(os.path.abspath(__file__))
    helper = os.path.join(tempfile.gettempdir(), "vosku-bench-peak-%d" % os.getpid())
    try:
        for flags in (["-static"], []):
            if subprocess.run(["cc", "-O2"] + flags + ["-o", helper, os.path.join(here, "peak.c")],
                              stderr=subprocess.DEVNULL).returncode == 0:
                break
        if stdin_file is None:
            out = subprocess.run([helper, str(runs)] + argv, env=env, check=True, text=True,
                                 stdout=subprocess.PIPE).stdout
        else:
            # Every run reads the file from its start: the helper gets it as a path to reopen.
            out = subprocess.run([helper, str(runs), "-i", stdin_file] + argv, env=env,
                                 check=True, text=True, stdout=subprocess.PIPE).stdout
    finally:
        if os.path.exists(helper):
            os.remove(helper)
    return statistics.median(int(n) for n in out.split())


def instructions(argv, env, stdin_file=None):
    """Instructions the program executes (callgrind's count; exact and repeatable), its input
    through a pipe from cat when `stdin_file` is given, its output discarded."""
    command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + argv
    feeder = None
    stdin = subprocess.DEVNULL
    if stdin_file is not None:
        feeder = subprocess.Popen(["cat", stdin_file], stdout=subprocess.PIPE)
        stdin = feeder.stdout
    result = subprocess.run(command, env=env, stdin=stdin, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    if feeder is not None:
        feeder.stdout.close()
        feeder.wait()
    found = re.search(r"Collected : (\d+)", result.stderr)
    if found is None:
        sys.exit("callgrind gave no count for %s:\n%s" % (" ".join(argv), result.stderr))
    return int(found.group(1))


def names_directory(bench, name, count):
    """A directory of the work directory holding `count` empty files file000001.txt, ... ."""
    path = os.path.join(bench.work, name)
    os.makedirs(path)
    for i in range(1, count + 1):
        open(os.path.join(path, "file%06d.txt" % i), "w").close()
    return path


def have_valgrind():
    return shutil.which("valgrind") is not None


def ratio(value):
    return "%.2fx" % value


def kilo(value):
    return "%.0f k" % (value / 1000) if value < 10_000_000 else "%.2f M" % (value / 1e6)


def row(name, peer, today, new, target):
    """One row of the table; `today` is None without a baseline."""
    print("\t".join([name, peer, "-" if today is None else today, new, target]), flush=True)
