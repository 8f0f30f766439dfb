"""The environment scripts/wine-env makes, for benchmark scripts that run Wine themselves."""
import os
import subprocess


def wine_environment():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    shell = f'. "{top}/scripts/wine-env" && env -0'
    output = subprocess.run(["bash", "-c", shell], check=True, capture_output=True).stdout
    return dict(item.split("=", 1) for item in output.decode().split("\0") if "=" in item)


def windows_path(path):
    """A path of this machine in its Windows form: Wine's drive Z: is the root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")
