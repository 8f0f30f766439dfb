"""Runs portage-inspect under the project's Wine prefix for the checks beside this file.

Each run goes through own-temp with a temporary folder of its own inside the caller's scratch
folder: Portage empties its copy folder in the temporary folder once per process, and Wine takes
the temporary folder from the prefix, not from the Unix environment, so runs side by side would
otherwise share one. The caller removes the scratch folder, and with it what the run left there
(the help copies, which Portage never deletes)."""
import argparse
import os
import subprocess


def wine_run(wine_env):
    """scripts/wine-run, beside wine_env: it runs a Windows program with the program's output going
    through files, so that the desktop process Wine starts for a program that makes windows never
    holds a caller's pipe open after the program ended."""
    return os.path.join(os.path.dirname(wine_env), "wine-run")


def add_arguments(parser):
    parser.add_argument("--inspector", required=True)
    parser.add_argument("--own-temp", required=True)
    parser.add_argument("--wine-env", required=True)


def fixture_arguments():
    """The arguments of a check run over the fixture plug-ins and the example packages."""
    parser = argparse.ArgumentParser()
    add_arguments(parser)
    parser.add_argument("--bin", required=True, help="the folder of the fixture plug-ins")
    parser.add_argument("--examples", required=True, help="the folder of the example packages")
    return parser.parse_args()


def report_problems(problems):
    """Prints every problem; the exit status of the check."""
    for problem in problems:
        print(problem)
    return 1 if problems else 0


class Inspector:
    def __init__(self, args, scratch):
        self.args = args
        self.temp = os.path.join(scratch, "temp")
        os.makedirs(self.temp, exist_ok=True)

    def wine(self, *command, errors="strict"):
        return subprocess.run(["bash", "-c", '. "$0"; exec "$@"', self.args.wine_env, *command],
                              capture_output=True, text=True, encoding="utf-8", errors=errors)

    def windows(self, path):
        return self.wine("winepath", "-w", path).stdout.strip()

    def unix(self, path):
        return self.wine("winepath", "-u", path).stdout.strip()

    def run(self, *arguments, program=None, errors="strict"):
        """portage-inspect (or program, a copy of it) with these arguments; a leftover library
        copy is reported by own-temp on standard error as "leak:". errors is how bytes that are
        not UTF-8 are decoded."""
        return self.wine(wine_run(self.args.wine_env), self.args.own_temp, self.windows(self.temp),
                         self.windows(program or self.args.inspector), *arguments, errors=errors)

    def start(self, *arguments):
        """portage-inspect with these arguments, started and not waited for (a Popen)."""
        return subprocess.Popen(["bash", "-c", '. "$0"; exec "$@"', self.args.wine_env, "wine",
                                 self.args.own_temp, self.windows(self.temp), self.windows(self.args.inspector),
                                 *arguments], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                encoding="utf-8")


def documented_checks(path):
    """The table of docs/checks.md as (id, severity, needs, description) rows, in its order; needs
    is None for a check that always runs ("—")."""
    rows = []
    with open(path, encoding="utf-8") as doc:
        for line in doc:
            cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
            if line.startswith("| `") and len(cells) == 4:
                rows.append((cells[0].strip("`"), cells[1], None if cells[2] == "—" else cells[2], cells[3]))
    return rows
