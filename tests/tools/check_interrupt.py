#!/usr/bin/python3
"""Stops portage-inspect --scan under Wine the way a terminal's Ctrl-C does, with SIGINT to its
process group (Wine hands it to the program's console control handler), once the scan's two
workers have finished six sound packages and are stuck in two hanging ones: the scan must end
with exit status 130, print the summary of the six with a line saying it was interrupted, save
the six (and only those) in its cache, and leave no worker process and no run folder behind.
--check --isolate, with nothing to save, ends at once with exit status 130 (its child with it).
Then the same scan is killed outright (SIGKILL, no handler runs): its workers must end with it
(the job object), and the next scan must remove the run folders the killed one left, and a
folder of a process that never existed, but no other folder."""
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import uuid

from report_run import Inspector, fixture_arguments, report_problems

SOUND = 6
RUN_FOLDER = re.compile(r"portage-inspect-\d+-[0-9A-F]{16}-(\d+)$")


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


def processes(marker):
    """The command lines of the inspector's Unix processes whose environment holds marker (Wine
    hands the environment on to every child, and to the desktop process it may start)."""
    found = {}
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/environ", "rb") as environ:
                if marker.encode() not in environ.read().split(b"\0"):
                    continue
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                arguments = cmdline.read().split(b"\0")
            if arguments[0].endswith(b"portage-inspect.exe"):
                found[int(entry)] = b" ".join(arguments).decode(errors="replace")
        except (OSError, ValueError):
            continue
    return found


def interrupt(process, problems, marker):
    """Ctrl-C as a terminal sends it, to the whole process group; the process's output and its
    standard error."""
    os.killpg(process.pid, signal.SIGINT)
    try:
        out, _ = process.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        problems.append(f"{process.args[-8:]} did not end within a minute of Ctrl-C: {processes(marker)}")
        os.killpg(process.pid, signal.SIGKILL)
        out, _ = process.communicate()
    process.errors.seek(0)
    return out, process.errors.read()


def main():
    args = fixture_arguments()
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        inspector = Inspector(args, scratch)
        top = os.path.join(scratch, "plugins")
        os.makedirs(top)
        for i in range(SOUND):
            shutil.copy(os.path.join(args.examples, "zip", "Swatch.tarn_plugin"),
                        os.path.join(top, f"a{i}.tarn_plugin"))
        for i in range(2):
            shutil.copy(os.path.join(args.bin, "HangEntry.dll"), os.path.join(top, f"z{i}.dll"))
        cache = os.path.join(scratch, "cache.json")

        def start(marker, *arguments):
            environment = dict(os.environ, TARN_RUN_MARKER=marker)
            command = [inspector.windows(args.inspector), *(arguments or [
                "--scan", inspector.windows(top), "--cache", inspector.windows(cache), "--jobs", "2", "--timeout",
                "120", "--rescan"])]
            # Standard error goes to a file: the desktop process Wine starts for the first window
            # keeps the standard error of the program that made it open while other Wine programs
            # run (other tests), and waiting for a pipe to close would wait for them.
            errors = tempfile.TemporaryFile("w+", dir=scratch)
            process = subprocess.Popen(["bash", "-c", '. "$0"; exec "$@"', args.wine_env, "wine", args.own_temp,
                                        inspector.windows(inspector.temp), *command],
                                       env=environment, start_new_session=True, stdout=subprocess.PIPE,
                                       stderr=errors, text=True)
            process.errors = errors
            return process

        def run_folders():
            return [name for name in os.listdir(inspector.temp) if name.startswith("portage-inspect-")]

        def both_hangs_taken():
            # Package k gets the run's k-th folder; a worker takes one only when its last finished.
            return any(RUN_FOLDER.match(name) and int(RUN_FOLDER.match(name).group(1)) >= SOUND + 2
                       for name in run_folders())

        # Ctrl-C.
        marker = "TARN_RUN_MARKER=" + uuid.uuid4().hex
        scan = start(marker.split("=", 1)[1])
        if not wait_for(both_hangs_taken, 90):
            problems.append(f"the scan never reached the hanging packages: {run_folders()}")
        out, err = interrupt(scan, problems, marker)
        lines = out.splitlines()
        rows = [line for line in lines if line.split()[:1] in (["PASS"], ["FAIL"]) and len(line.split()) > 1]
        if scan.returncode != 130 or len(rows) != SOUND or not all(row.startswith("PASS") for row in rows) or \
                f"{SOUND} packages: {SOUND} passed, 0 failed" not in out or \
                not lines or not lines[-1].startswith(f"INTERRUPTED: the scan was stopped after {SOUND} of "
                                                      f"{SOUND + 2} packages"):
            problems.append(f"after Ctrl-C: exit status {scan.returncode}\n{out}\n{err}")
        try:
            with open(cache) as text:
                stored = sorted(entry["location"].rsplit("\\", 1)[1] for entry in json.load(text)["entries"])
        except (OSError, ValueError, KeyError) as error:
            stored = f"no cache: {error}"
        if stored != [f"a{i}.tarn_plugin" for i in range(SOUND)]:
            problems.append(f"the cache after Ctrl-C holds {stored}")
        if not wait_for(lambda: not processes(marker), 10):
            problems.append(f"left running after Ctrl-C: {processes(marker)}")
        if run_folders():
            problems.append(f"run folders left after Ctrl-C: {run_folders()}")

        # --check --isolate has nothing to save: Ctrl-C ends it at once with exit status 130, and the
        # job object its child.
        marker = "TARN_RUN_MARKER=" + uuid.uuid4().hex
        check = start(marker.split("=", 1)[1], "--check", "--isolate", "--timeout", "120",
                      inspector.windows(os.path.join(top, "z0.dll")))
        if not wait_for(run_folders, 60):
            problems.append("--check --isolate made no run folder")
        out, err = interrupt(check, problems, marker)
        if check.returncode != 130 or "INTERRUPTED" in out:
            problems.append(f"--check --isolate after Ctrl-C: exit status {check.returncode}\n{out}\n{err}")
        if not wait_for(lambda: not processes(marker), 10):
            problems.append(f"left running after Ctrl-C of --check --isolate: {processes(marker)}")

        # Killed outright: only the job object ends the workers.
        marker = "TARN_RUN_MARKER=" + uuid.uuid4().hex
        scan = start(marker.split("=", 1)[1])
        if not wait_for(both_hangs_taken, 90):
            problems.append(f"the second scan never reached the hanging packages: {run_folders()}")
        parents = [pid for pid, command in processes(marker).items()
                   if " --scan " in command]
        if len(parents) != 1:
            problems.append(f"no one scanning process among {processes(marker)}")
        for pid in parents:
            os.kill(pid, signal.SIGKILL)
        if not wait_for(lambda: not processes(marker), 20):
            problems.append(f"left running after the scan was killed: {processes(marker)}")
            for pid in processes(marker):
                os.kill(pid, signal.SIGKILL)
        scan.communicate()
        left = run_folders()
        if not left:
            problems.append("the killed scan left no run folder to clean up")
        planted = ["portage-inspect-999999-0123456789ABCDEF-1", "portage-inspect-not-a-run"]
        for name in planted:
            os.makedirs(os.path.join(inspector.temp, name, "inside"))
        empty = os.path.join(scratch, "empty")
        os.makedirs(empty)
        inspector.run("--scan", inspector.windows(empty), "--cache", inspector.windows(cache))
        if run_folders() != ["portage-inspect-not-a-run"]:
            problems.append(f"after the next scan (before it: {sorted(left + planted)}): {run_folders()}")
    return report_problems(problems)


if __name__ == "__main__":
    sys.exit(main())
