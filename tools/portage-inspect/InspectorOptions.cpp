/*
 * Declares the inspector's options with CLI11 and judges whether the ones given belong together.
 * Parsing fills an InspectorOptions through the option callbacks, some of which set several fields
 * at once; the final callback then hands the result to Refusal, which finds the way of running in
 * kWays and compares what was given with what that way takes. Checks on a single value (an empty
 * name, an unknown check ID, a malformed shard) sit with the option itself, checks between options
 * in Refusal. A new visible option therefore needs a declaration and a place in the tables, or
 * Refusal turns it down.
 */
#include "InspectorOptions.h"

#include <algorithm>
#include <iterator>

#include "CheckRegistry.h"
#include "IsolatedRun.h"
#include "WideText.h"
#include "WorkerPool.h"

namespace {

// The value of an option that names a file or folder: an empty one names none, and would read as
// the option not given.
const CLI::Validator kNamesSomething(
    [](std::string& name) -> std::string {
        // CLI11 reads an empty result from a validator as success and other text as the error to
        // show. Refusal tells from mergeJUnit.empty() whether files are being joined, so an empty
        // name must not get through.
        return name.empty() ? "an empty name names no file or folder" : "";
    },
    "");

// A value option naming a file or folder that hands its UTF-8 text on to target in wide form.
CLI::Option* AddWideOption(CLI::App& app, const char* name, std::wstring& target, const char* what)
{
    // The callback keeps a reference to target, so the string has to live as long as app is
    // parsed. The validator runs first: a refused value leaves target as it was. The option is
    // returned so that the caller can add a type name, a default text or a group.
    return app
        .add_option_function<std::string>(
            name, [&target](const std::string& value) { target = WideOf(value); }, what)
        ->check(kNamesSomething);
}

// The IDs of --only and --skip: each must name a check.
const CLI::Validator kCheckId(
    [](std::string& id) -> std::string {
        return CheckById(id) ? std::string() : "unknown check ID " + id + " (--list-checks lists them)";
    },
    "");

// A list of check IDs, separated by commas, into checks.
CLI::Option* AddCheckList(CLI::App& app, const char* name, std::vector<const CheckInfo*>& checks,
                          const char* what)
{
    // Without allow_extra_args(false) a list option would go on taking the arguments after it, and
    // the PATH in "--only A,B PATH" would be read as a check ID. As it is, each occurrence takes
    // one argument, split at its commas, and a repeated option adds to the list.
    return app
        .add_option_function<std::vector<std::string>>(
            name,
            [&checks](const std::vector<std::string>& ids) {
                // kCheckId has already looked up each ID by the time this runs, so CheckById finds
                // a check here and no null pointer enters the list.
                for (const std::string& id : ids)
                    checks.push_back(CheckById(id));
            },
            what)
        ->allow_extra_args(false)
        ->delimiter(',')
        ->check(kCheckId)
        ->type_name("ID,...");
}

// "K/N" with 1 <= K <= N <= 1000 into --shard's value.
CLI::Option* AddShardOption(CLI::App& app, Shard& shard)
{
    return app
        .add_option_function<std::string>(
            "--shard",
            [&shard](const std::string& text) {
                const size_t slash = text.find('/');
                // Gives 0 for whatever is not one to four plain digits, which works as the error
                // value because 0 is no valid K or N. The length limit is tested before std::stoi,
                // so the number cannot overflow; signs and spaces fail the digit test.
                const auto whole = [](const std::string& digits) {
                    return !digits.empty() && digits.size() <= 4 &&
                                   digits.find_first_not_of("0123456789") == std::string::npos
                               ? std::stoi(digits)
                               : 0;
                };
                // Only the first slash splits the text: "3/8" gives 3 and 8, while "2/3/4" leaves
                // "3/4" as the count, which whole turns into 0. Text with no slash gives 0 for
                // both.
                const int index = slash == std::string::npos ? 0 : whole(text.substr(0, slash));
                const int count = slash == std::string::npos ? 0 : whole(text.substr(slash + 1));
                // Both numbers count from 1, so "0/4" and "5/4" are refused and "4/4" is the last
                // share of four. Throwing before the assignment leaves shard unchanged.
                if (!index || !count || index > count || count > 1000)
                    throw CLI::ValidationError("--shard", text + " is not K/N with 1 <= K <= N <= 1000");
                shard = {index, count};
            },
            "--scan inspects only the K-th of N shares of the packages, by a hash of each one's path below "
            "FOLDER")
        ->type_name("K/N");
}

// Every option of the inspector, in the order the help lists them.
void DeclareOptions(CLI::App& app, InspectorOptions& options)
{
    // Any number of paths is accepted here; whether the way of running takes none, one or several
    // is settled in Refusal, once all options are known.
    app.add_option_function<std::vector<std::string>>(
           "PATH",
           [&options](const std::vector<std::string>& paths) {
               for (const std::string& path : paths)
                   options.paths.push_back(WideOf(path));
           },
           "a package (*.tarn_plugin folder or zip, *.qzx volume) or a library *.dll; several with --check")
        ->type_name("PATH");
    app.add_flag("--list-checks", options.listChecks,
                 "list every check (ID, severity, description) and exit");
    app.add_flag("--self", options.self, "report what Portage.dll itself registers with the host");
    app.add_flag("--check", options.check, "check each PATH: every check's outcome, then one verdict");
    AddWideOption(app, "--scan", options.scanFolder,
                  "check every package and library below FOLDER, isolated, and print a summary table")
        ->type_name("FOLDER");
    AddWideOption(app, "--diff", options.diff,
                  "list the API changes of PATH since a report saved with --json; exit 1 if any breaks")
        ->type_name("OLD.json");
    app.add_flag("--json", options.json, "print JSON (one object per package, one per line) instead of text");
    app.add_flag("--strict", options.inspect.strict, "failed warnings fail the verdict too");
    AddWideOption(app, "--junit", options.junit, "write the check results as JUnit XML to FILE")
        ->type_name("FILE");
    // Sets two fields: the page embeds its pictures, so the report has to keep them. A child
    // process is not given --html but the hidden keep-pictures option below, which sets the same
    // pictures field.
    app.add_option_function<std::string>(
           "--html",
           [&options](const std::string& file) {
               options.html = WideOf(file);
               options.inspect.report.pictures = true;
           },
           "also write the report as one self-contained HTML page (an index page for several packages)")
        ->check(kNamesSomething)
        ->type_name("FILE");
    app.add_flag("--check-leaks", options.checkLeaks,
                 "list what the host still holds at the end; exit 3 if anything");
    AddWideOption(app, "--icons", options.inspect.report.iconFolder,
                  "write every control's palette icon and mask into DIR as PNG files")
        ->type_name("DIR");
    app.add_flag("--help-folder", options.inspect.report.helpFolder,
                 "add the folder the plug-in's help was copied to (helpFolder)");
    app.add_flag("--databases", options.inspect.report.databases,
                 "open every data source with an empty MemoryBlock and report what it gives");
    // The inspection and the report each have their own instances switch, and both have to be set
    // together. --render does the same, since a control can only be drawn from an instance.
    app.add_flag_callback(
        "--instances", [&options] { options.inspect.instances = options.inspect.report.instances = true; },
        "create, read and destroy an instance of every class and control");
    app.add_option_function<std::string>(
           "--render",
           [&options](const std::string& folder) {
               options.inspect.report.renderFolder = WideOf(folder);
               options.inspect.instances = options.inspect.report.instances = true;
           },
           "as --instances, and draw every control into DIR/<control>.png")
        ->check(kNamesSomething)
        ->type_name("DIR");
    AddCheckList(app, "--only", options.selection.only,
                 "run only these checks (IDs as --list-checks gives them)");
    AddCheckList(app, "--skip", options.selection.skip,
                 "leave these checks out: they show as skip and count in no verdict");
    app.add_flag("--quiet", options.style.quiet, "print only the failed checks and the verdicts");
    app.add_option("--color", options.colour,
                   "colour outcomes and verdicts: auto (on a console, unless NO_COLOR is set), always, never")
        ->type_name("WHEN")
        ->check(CLI::IsMember({"auto", "always", "never"}));
    app.add_flag("--isolate", options.isolate,
                 "inspect in a child process of its own, as --check and --scan do: a crash or hang fails "
                 "run.completes");
    app.add_flag("--no-isolate", options.noIsolate,
                 "--check inspects in this process, as PATH alone does: a crash ends the run (exit 4)");
    app.add_option("--timeout", options.scan.timeoutSeconds,
                   "seconds an isolated child may run before it is stopped, 1 to 86400")
        ->type_name("SECONDS")
        ->transform(DecimalFrom(1, 86400));
    // default_str changes only the text the help shows; the value used when the option is absent
    // is the one ScanOptions starts with. The same goes for --cache.
    app.add_option("--jobs", options.scan.jobs,
                   "packages --scan inspects at once, 1 to " + std::to_string(kMostWorkers))
        ->type_name("N")
        ->transform(DecimalFrom(1, kMostWorkers))
        ->default_str("one per processor");
    app.add_flag("--rescan", options.scan.rescan, "--scan inspects every package again, cached or not");
    AddWideOption(app, "--cache", options.scan.cacheFile, "the scan cache --scan keeps")
        ->type_name("FILE")
        ->default_str("portage-inspect\\scan-cache.json in the local application data");
    AddShardOption(app, options.shard);
    app.add_flag("--cache-info", options.cacheInfo, "print the scan cache's path, entries and blocklist");
    // Takes one path per occurrence, as --only does with its lists; to forget several, the option
    // is repeated.
    app.add_option_function<std::vector<std::string>>(
           "--forget",
           [&options](const std::vector<std::string>& paths) {
               for (const std::string& path : paths)
                   options.forget.push_back(WideOf(path));
           },
           "drop what the scan cache holds for PATH and everything below it")
        ->allow_extra_args(false)
        ->type_name("PATH");
    app.add_flag("--clear-cache", options.clearCache, "drop every entry of the scan cache");
    AddWideOption(app, "--merge-junit", options.mergeJUnit,
                  "join the JUnit files given as paths (the shards of a scan) into OUT")
        ->type_name("OUT");
    // The empty group hides an option from the help. The options from here on are meant for
    // processes the inspector starts itself, and hiding them also affects how Refusal sees them.
    AddWideOption(app, Utf8Of(kChildOption).c_str(), options.childFolder, "")->group("");
    app.add_flag(Utf8Of(kKeepPicturesOption), options.inspect.report.pictures, "")->group("");
    // Exactly three handles must follow, kept as text in the order given; another number is a
    // parse error.
    app.add_option_function<std::vector<std::string>>(
           Utf8Of(kWorkerOption),
           [&options](const std::vector<std::string>& handles) {
               for (const std::string& handle : handles)
                   options.workerHandles.push_back(WideOf(handle));
           },
           "")
        ->expected(3)
        ->group("");
}

// A way of running, chosen by its option, and the options it takes besides.
struct Way {
    // Also the name Refusal looks up and prints. For the child and the worker it must match the
    // spelling in kChildOption and kWorkerOption, under which DeclareOptions adds them: Given
    // answers false for an undeclared name, and the way would never be chosen.
    const char* option;  // "PATH" for the report of one package
    std::vector<std::string> takes;
    bool paths;  // whether it takes package paths
};

// The PATH entry has to stay last, because Refusal takes the last one as the way used when no
// other is given. The order of the others decides which is chosen when several are present. The
// names in takes must be spelled as the options are declared.
const Way kWays[] = {
    {"--list-checks", {"--json"}, false},
    {"--cache-info", {"--forget", "--clear-cache", "--cache"}, false},
    {"--forget", {"--cache-info", "--clear-cache", "--cache"}, false},
    {"--clear-cache", {"--cache-info", "--forget", "--cache"}, false},
    {"--merge-junit", {}, true},
    {"--self", {"--json", "--check-leaks"}, false},
    {"--scan",
     {"--jobs", "--rescan", "--cache", "--shard", "--timeout", "--json", "--strict", "--junit", "--instances",
      "--html", "--only", "--skip", "--quiet", "--isolate"},
     false},
    {"--check",
     {"--json", "--strict", "--junit", "--instances", "--databases", "--isolate", "--no-isolate", "--timeout",
      "--html", "--only", "--skip", "--quiet"},
     true},
    {"--diff", {"--json", "--isolate", "--no-isolate", "--timeout", "--html"}, true},
    {"--isolated-child",
     {"--strict", "--databases", "--instances", "--render", "--icons", "--keep-pictures"},
     true},
    {"--pool-worker",
     {"--strict", "--databases", "--instances", "--render", "--icons", "--keep-pictures"},
     false},
    {"PATH",
     {"--json", "--strict", "--junit", "--check-leaks", "--icons", "--help-folder", "--databases",
      "--instances", "--render", "--isolate", "--no-isolate", "--timeout", "--html", "--only", "--skip",
      "--quiet"},
     true},
};

// Options every way takes: what they change is only how text is shown.
const char* const kAnyWay[] = {"--color"};

// Used only to word the refusal: "--jobs needs --scan" helps more than saying that --jobs cannot
// be used with PATH.
const char* const kScanOnly[] = {"--jobs", "--rescan", "--cache", "--shard"};

// Asks whether the option stood on the command line, whatever its value. That matters for
// --timeout, whose field holds a number either way. A name that was not declared counts as not
// given instead of throwing.
bool Given(const CLI::App& app, const std::string& name)
{
    const CLI::Option* option = app.get_option_no_throw(name);
    return option && option->count() > 0;
}

// Why the options given cannot go together; empty when they can.
std::string Refusal(const CLI::App& app, const InspectorOptions& options)
{
    const Way* const onePackage = &kWays[std::size(kWays) - 1];
    const Way* way = onePackage;
    // The first way given, in table order, wins, and each later one must be in its takes.
    // "--cache-info --clear-cache" settles on --cache-info and passes; "--scan FOLDER --check"
    // settles on --scan and is refused, naming --check.
    for (const Way& candidate : kWays) {
        if (&candidate == onePackage || !Given(app, candidate.option))
            continue;
        if (way != onePackage) {
            // The cache commands go together.
            if (std::find(way->takes.begin(), way->takes.end(), candidate.option) != way->takes.end())
                continue;
            return std::string(candidate.option) + " cannot be used with " + way->option;
        }
        way = &candidate;
    }
    // Goes through the options in the order they were declared, so with several misplaced ones the
    // message names the earliest declared, not the first typed.
    for (const CLI::Option* option : app.get_options()) {
        // The child's option is hidden, and hidden options have no name: it is its way's own.
        const std::string name = option->get_name();
        // PATH is positional and left to the path checks below. An option passes when it was not
        // given, is the way itself, is in the way's list or suits any way.
        if (option->count() == 0 || !option->nonpositional() || name.empty() || name == way->option ||
            std::find(way->takes.begin(), way->takes.end(), name) != way->takes.end() ||
            std::find(std::begin(kAnyWay), std::end(kAnyWay), name) != std::end(kAnyWay))
            continue;
        if (std::find(std::begin(kScanOnly), std::end(kScanOnly), name) != std::end(kScanOnly))
            return name + " needs --scan";
        return name + " cannot be used with " + way->option;
    }
    if (!way->paths && !options.paths.empty())
        return std::string(way->option) + " takes no PATH, yet " + Utf8Of(options.paths.front()) +
               " was given";
    // Comes before the general test for missing paths, which would ask for a package although
    // --merge-junit wants JUnit files.
    if (way->paths && options.paths.empty() && !options.mergeJUnit.empty())
        return "--merge-junit needs the JUnit files to join";
    if (way->paths && options.paths.empty())
        return way == onePackage ? "give the PATH of a package or library"
                                 : std::string(way->option) + " needs the PATH of a package or library";
    // --merge-junit is let through along with --check because its paths are the files to join.
    if (options.paths.size() > 1 && !options.check && options.mergeJUnit.empty())
        return "one PATH at a time (" + Utf8Of(options.paths[1]) + " is the second): --check takes several";
    if (options.isolate && options.noIsolate)
        return "--isolate cannot be used with --no-isolate";
    // The help is copied into the child's temporary folder, which goes when the child ends.
    if (options.isolate && options.inspect.report.helpFolder)
        return "--help-folder cannot be used with --isolate: the help would go with the child's temporary "
               "folder";
    // From here the pairs are ones the table allows singly: --check takes both --timeout and
    // --no-isolate, but without a child there is nothing to time.
    if (Given(app, "--timeout") && options.noIsolate)
        return "--timeout cannot be used with --no-isolate";
    // --scan and --check isolate without being told to, so a time limit has meaning there. A
    // single PATH or --diff needs --isolate for it.
    if (Given(app, "--timeout") && !options.isolate && !options.check && !Given(app, "--scan"))
        return "--timeout needs --isolate, --check or --scan";
    if (options.style.quiet && options.json)
        return "--quiet cannot be used with --json: it shortens the text form";
    return std::string();
}

}  // namespace

// The final callback runs after the option callbacks, so Refusal sees options completely filled.
// Its refusal is thrown as a CLI11 validation error and so takes the same road as a bad value. The
// fields may already be partly or wholly set when an answer is returned; the caller should then
// exit with it and not use them.
std::optional<CommandLineAnswer> ParseInspectorCommandLine(int argc, const wchar_t* const* argv,
                                                           InspectorOptions& options)
{
    CLI::App app("Loads plug-in packages with the real Portage.dll into the stand-in host, reports what they "
                 "register and checks them.",
                 "portage-inspect");
    PrepareCommandLine(app);
    app.footer("Ways of running: PATH, PATH --diff OLD.json, --check PATH..., --scan FOLDER, --self, "
               "--list-checks; each takes only the options that concern it.\n"
               "Exit status: 0 passed or loaded, 1 failed, not loaded or breaking changes, 2 a bad command "
               "line or input, 3 leaks found by --check-leaks, 4 a crash in process, 130 stopped by Ctrl-C.");
    DeclareOptions(app, options);
    app.final_callback([&] {
        if (const std::string refusal = Refusal(app, options); !refusal.empty())
            throw CLI::ValidationError(refusal);
    });
    return ParseCommandLine(app, argc, argv);
}
