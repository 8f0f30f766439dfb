#!/usr/bin/python3
"""Runs portage-inspect --html FILE under Wine and reads the pages with Python's html.parser:
  - the example zip package with --check, --instances and --databases: every check ID, control,
    class and module of its JSON report is on the page, every picture is a PNG of its size (the
    palette icons the same pixels as --icons writes, the drawn instance at the default size), no
    picture lacks alt text, headings go in order, nothing refers outside the page;
  - the same pictures, pixel for pixel, on the pages of an isolated child's result (--check,
    PATH --isolate, a cold --scan); none from the scan cache, which says why and keeps none;
  - the HostileNames fixture, whose names and declarations are markup and script: all of them
    show as text, the page holds no element or attribute they spell, and the failed declaration
    check links to the control it names; a page that cannot be written gives exit status 2;
  - --diff against an edited saved report: the breaking and compatible changes at the top, an
    added class linked to;
  - --scan over a folder with the example, the fixture and a library that crashes: one index row
    per package linking to its section, the crash said in words."""
import argparse
import json
import os
import shutil
import sys
import tempfile

from PIL import Image

from html_page import Page
from report_run import Inspector, add_arguments, report_problems

HOSTILE_TEXTS = [
    "<script>document.title='ran'</script>",
    "\"><img src=x onerror=\"document.title='ran'\">",
    "Go( x <b>As</b> Integer )",
    "kEnd = \"</code></li></ul><script>x()</script>\"",
    "<style>body { display: none }</style>",
    "</details><h1>Struct</h1>",
    "<!-- open comment",
    "Frame() As <iframe src=x>",
    "<iframe src=\"x\">",
    "</summary></details><a href=x>module</a>",
]


def names(items):
    return [item["Name"] for item in items if item]


def modules_of(owner):
    for module in owner.get("modules", []):
        if module:
            yield module
            yield from modules_of(module)


def read_page(path, problems, label):
    with open(path, encoding="utf-8") as page_file:
        page = Page(page_file.read())
    problems.extend(f"{label}: {problem}" for problem in page.problems())
    return page


def run_html(inspector, scratch, problems, label, *arguments, status=(0, 1)):
    """Runs the inspector with --html; the page read, or None."""
    path = os.path.join(scratch, label + ".html")
    run = inspector.run(*arguments, "--html", inspector.windows(path))
    if run.returncode not in status or not os.path.exists(path):
        problems.append(f"{label}: exit status {run.returncode}, page written: {os.path.exists(path)}\n"
                        f"{run.stderr}")
        return None
    return read_page(path, problems, label)


def check_example(inspector, args, scratch, problems):
    package = inspector.windows(args.package)
    run = inspector.run(package, "--json", "--instances", "--databases")
    if run.returncode != 0:
        problems.append(f"example --json: exit status {run.returncode}\n{run.stderr}")
        return
    report = json.loads(run.stdout)
    icons = os.path.join(scratch, "icons")
    page = run_html(inspector, scratch, problems, "example", package, "--instances", "--databases",
                    "--icons", inspector.windows(icons), status=(0,))
    checked = run_html(inspector, scratch, problems, "example-check", "--check", package, "--instances",
                       "--databases", status=(0,))
    if page is None or checked is None:
        return
    for label, each in (("example", page), ("example-check", checked)):
        if "PASS" not in each.text:
            problems.append(f"{label}: no verdict in words")
    definition = report["definitions"][0]
    expected = [check["id"] for check in report["checks"]]
    expected += names(definition["controls"]) + names(definition["classes"]) + names(definition["modules"])
    for owner in modules_of(definition):
        expected += names(owner.get("classes", [])) + names(owner.get("controls", []))
    for text in expected:
        if text not in page.text:
            problems.append(f"example: {text!r} is not on the page")
    for control in definition["controls"]:
        if f"control-{control['Name']}" not in page.ids:
            problems.append(f"example: no link target for the control {control['Name']}")
    for cls in definition["classes"]:
        if f"class-{cls['Name']}" not in page.ids:
            problems.append(f"example: no link target for the class {cls['Name']}")

    pictures, picture_problems = page.pictures()
    problems.extend("example: " + problem for problem in picture_problems)
    by_alt = {alt: image for alt, image, shown in pictures}
    for control in definition["controls"]:
        name = control["Name"]
        for what, suffix, present in (("palette icon", "", control["hasToolbarIcon"]),
                                      ("palette mask", "-mask", control["hasToolbarIconMask"])):
            alt = f"{what} of {name}, "
            shown = [image for text, image in by_alt.items() if text.startswith(alt)]
            if not present:
                if shown:
                    problems.append(f"example: {name} shows a {what} it does not have")
                continue
            written = Image.open(os.path.join(icons, name + suffix + ".png")).convert("RGB")
            if len(shown) != 2 or any(list(image.convert("RGB").getdata()) != list(written.getdata())
                                      for image in shown):
                problems.append(f"example: the {what} of {name} is not the one --icons writes ({len(shown)} shown)")
        drawn = [image for text, image in by_alt.items()
                 if text.startswith(f"the design-time instance of {name} drawn")]
        size = (control["DefaultWidth"], control["DefaultHeight"])
        if [image.size for image in drawn] != [size]:
            problems.append(f"example: the drawn {name} is {[image.size for image in drawn]}, not {size}")
    check_isolated_pictures(inspector, args, scratch, problems, pictures, checked)


def picture_pixels(pictures):
    """The pictures of a page as (alt, size, pixels), in page order."""
    return [(alt, image.size, list(image.convert("RGBA").getdata())) for alt, image, shown in pictures]


def check_isolated_pictures(inspector, args, scratch, problems, in_process, checked):
    """A page made from a child's result (--check isolates by default, PATH --isolate, a cold
    --scan) shows every picture the page made in process shows, pixel for pixel; a scan served
    from its cache shows none and says why, and the cache file holds no picture."""
    package = inspector.windows(args.package)
    top = os.path.join(scratch, "pictures")
    os.makedirs(top)
    shutil.copy(args.package, top)
    cache = os.path.join(scratch, "pictures-cache.json")
    scan = ("--scan", inspector.windows(top), "--cache", inspector.windows(cache), "--instances")
    pages = {"--check": checked,
             "PATH --isolate": run_html(inspector, scratch, problems, "example-isolate", package, "--isolate",
                                        "--instances", status=(0,)),
             "--scan": run_html(inspector, scratch, problems, "example-scan", *scan, status=(0,))}
    expected = picture_pixels(in_process)
    for label, page in pages.items():
        if page is None:
            continue
        pictures, picture_problems = page.pictures()
        problems.extend(f"{label}: {problem}" for problem in picture_problems)
        shown = picture_pixels(pictures)
        if shown != expected:
            problems.append(f"{label}: pictures {[(alt, size) for alt, size, _ in shown]}, not those made in "
                            f"process {[(alt, size) for alt, size, _ in expected]}")
    cached = run_html(inspector, scratch, problems, "example-cached", *scan, status=(0,))
    with open(cache, encoding="utf-8") as cache_file:
        kept = cache_file.read()
    if cached is not None and (cached.all("img") or "pictures are not kept in the scan cache" not in cached.text):
        problems.append(f"cached scan: {len(cached.all('img'))} pictures, the reason for none not given")
    if '"pictures"' in kept or '"png"' in kept:
        problems.append("the scan cache keeps pictures")


def check_hostile(inspector, args, scratch, problems):
    page = run_html(inspector, scratch, problems, "hostile", "--check", inspector.windows(args.hostile))
    if page is None:
        return
    for text in HOSTILE_TEXTS:
        if text not in page.text:
            problems.append(f"hostile: {text!r} does not show as text")
    tags = {tag for tag, attributes in page.elements}
    for tag in ("b", "iframe", "script"):
        if tag in tags:
            problems.append(f"hostile: the page holds a <{tag}> spelled by a name")
    if len(page.all("h1")) != 1 or "FAIL" not in page.text:
        problems.append("hostile: not one h1, or no FAIL in words")
    control = "control-~3Cscript~3Edocument.title~3D~27ran~27~3C~2Fscript~3E"
    links = [attributes for attributes in page.all("a") if attributes.get("href") == "#" + control]
    if control not in page.ids or not links:
        problems.append(f"hostile: no link from the checks to #{control} (targets: {page.ids})")


def check_unwritable(inspector, args, scratch, problems):
    page = os.path.join(scratch, "missing", "folder", "page.html")
    run = inspector.run(inspector.windows(args.hostile), "--html", inspector.windows(page))
    if run.returncode != 2 or "cannot write" not in run.stderr:
        problems.append(f"unwritable page: exit status {run.returncode}, errors {run.stderr!r}")


def check_diff(inspector, args, scratch, problems):
    package = inspector.windows(args.package)
    run = inspector.run(package, "--json")
    if run.returncode != 0:
        problems.append(f"diff: the saved report: exit status {run.returncode}")
        return
    saved = json.loads(run.stdout)
    control = saved["definitions"][0]["controls"][0]
    control["properties"].append(dict(control["properties"][0], Name="Vanished"))
    added = saved["definitions"][0]["classes"].pop(0)["Name"]
    old = os.path.join(scratch, "old.json")
    with open(old, "w", encoding="utf-8") as saved_file:
        json.dump(saved, saved_file)
    page = run_html(inspector, scratch, problems, "diff", package, "--diff", inspector.windows(old), status=(1,))
    if page is None:
        return
    headings = [text for level, text in page.headings]
    if not any(text.startswith("Breaking changes (1)") for text in headings) or \
            not any(text.startswith("Compatible changes (1)") for text in headings):
        problems.append(f"diff: headings {headings}")
    if "Vanished" not in page.text:
        problems.append("diff: the removed property is not shown")
    if not any(attributes.get("href") == f"#class-{added}" for attributes in page.all("a")):
        problems.append(f"diff: the added class {added} is not linked to")
    if headings.index("Checks") < headings.index("Changes since the saved report"):
        problems.append("diff: the changes do not come first")


def check_scan(inspector, args, scratch, problems):
    top = os.path.join(scratch, "plugins")
    os.makedirs(top)
    shutil.copy(args.package, top)
    shutil.copy(args.hostile, top)
    shutil.copy(args.crash, top)
    page = run_html(inspector, scratch, problems, "scan", "--scan", inspector.windows(top), "--cache",
                    inspector.windows(os.path.join(scratch, "cache.json")), "--timeout", "30", status=(1,))
    if page is None:
        return
    sections = [i for i in page.ids if i.count("-") == 0 and i.startswith("p")]
    rows = [attributes["href"] for attributes in page.all("a") if attributes.get("href", "") in
            {"#" + section for section in sections}]
    if sorted(sections) != ["p1", "p2", "p3"] or sorted(rows) != ["#p1", "#p2", "#p3"]:
        problems.append(f"scan: sections {sections}, index links {rows}")
    for text in ("crashed", "Swatch", "HostileNames.dll", "CrashEntry.dll", "run.completes"):
        if text not in page.text:
            problems.append(f"scan: {text!r} is not on the page")
    if "control-Swatch" in page.ids or not any(i.endswith("-control-Swatch") for i in page.ids):
        problems.append("scan: the sections' link targets are not their own")


def main():
    parser = argparse.ArgumentParser()
    add_arguments(parser)
    parser.add_argument("--package", required=True, help="the example zip package")
    parser.add_argument("--hostile", required=True, help="the HostileNames fixture")
    parser.add_argument("--crash", required=True, help="a library that crashes in its entry")
    args = parser.parse_args()
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        inspector = Inspector(args, scratch)
        check_example(inspector, args, scratch, problems)
        check_hostile(inspector, args, scratch, problems)
        check_unwritable(inspector, args, scratch, problems)
        check_diff(inspector, args, scratch, problems)
        check_scan(inspector, args, scratch, problems)
    return report_problems(problems)


if __name__ == "__main__":
    sys.exit(main())
