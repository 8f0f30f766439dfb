// The command lines of the tools (qzx, toolshed, portage-inspect), read by each tool's own parser.
// The first byte picks the tool and how the rest is split into arguments: UTF-8 texts between zero
// bytes, or with the high bit set UTF-16 texts (little-endian units, unpaired surrogates and all)
// between zero units. Whatever the arguments, the parser throws nothing; it answers with the help
// or the version (status 0) or a message naming the fault (status 2), or gives options that the
// tool can run: one command or way of running, with only what that one takes. The same arguments
// read again give the same answer or options.
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "InspectorOptions.h"
#include "QzxOptions.h"
#include "ToolshedOptions.h"
#include "WideText.h"
#include "WorkerPool.h"

namespace {

// The arguments after the program's name, as the tool's wmain gets them.
std::vector<std::wstring> Arguments(const uint8_t* data, size_t size, bool wide)
{
    std::vector<std::wstring> arguments;
    if (size == 0)
        return arguments;
    if (!wide) {
        const std::string text(reinterpret_cast<const char*>(data), size);
        for (size_t start = 0;;) {
            const size_t end = std::min(text.find('\0', start), text.size());
            arguments.push_back(WideOf(text.substr(start, end - start)));
            if (end == text.size())
                return arguments;
            start = end + 1;
        }
    }
    arguments.emplace_back();
    for (size_t i = 0; i + 1 < size; i += 2) {
        const wchar_t unit = static_cast<wchar_t>(data[i] | data[i + 1] << 8);
        if (unit == 0)
            arguments.emplace_back();
        else
            arguments.back().push_back(unit);
    }
    return arguments;
}

// What a parse gave, written out field by field so that two parses can be compared.
class Record {
public:
    Record& operator<<(const std::string& text)
    {
        mText += std::to_string(text.size()) + ":" + text + ";";
        return *this;
    }
    Record& operator<<(const std::wstring& text)
    {
        *this << std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
        return *this;
    }
    Record& operator<<(long long number) { return *this << std::to_string(number); }
    const std::string& Text() const { return mText; }

private:
    std::string mText;
};

// A parse that stops holds its answer; one that goes on, options.
template <typename Options>
struct Parse {
    std::optional<CommandLineAnswer> answer;
    Options options;
};

template <typename Options, typename Parser>
Parse<Options> ParseWith(Parser parser, const std::vector<const wchar_t*>& argv)
{
    Parse<Options> parse;
    parse.answer = parser(static_cast<int>(argv.size()), argv.data(), parse.options);
    return parse;
}

void CheckAnswer(const CommandLineAnswer& answer, const std::string& tool)
{
    FuzzCheck(!answer.text.empty());
    FuzzCheck(answer.status == 0 || answer.status == kUsageStatus);
    if (answer.status == kUsageStatus)
        FuzzCheck(answer.text.compare(0, tool.size() + 2, tool + ": ") == 0);
}

// ---- qzx ----

std::string Recorded(const QzxOptions& options)
{
    Record record;
    record << static_cast<long long>(options.command) << options.volume << options.folder << options.dir
           << options.file << options.path << options.json;
    return record.Text();
}

// Only what the command takes is set.
void CheckQzx(const QzxOptions& options)
{
    const QzxCommand command = options.command;
    FuzzCheck(options.folder.empty() || command == QzxCommand::kCreate);
    FuzzCheck(options.dir.empty() || command == QzxCommand::kExtract);
    FuzzCheck(options.file.empty() || command == QzxCommand::kAdd);
    FuzzCheck(options.path.empty() || command == QzxCommand::kAdd || command == QzxCommand::kMakeFolder ||
              command == QzxCommand::kRemove);
    FuzzCheck(!options.json || command == QzxCommand::kList);
}

// ---- toolshed ----

std::string Recorded(const ToolshedOptions& options)
{
    const RenderOptions& render = options.render;
    Record record;
    record << static_cast<long long>(options.command) << render.width << render.height << render.title
           << render.frame << render.minimize << render.maximize << render.close
           << (render.background ? static_cast<long long>(*render.background) : -1LL) << render.backdrop
           << render.out;
    return record.Text();
}

// The codecs take no render options; a frame's size, kind and colour are in their ranges.
void CheckToolshed(const ToolshedOptions& options)
{
    const RenderOptions& render = options.render;
    if (options.command != ToolshedCommand::kRender) {
        FuzzCheck(Recorded(options) == Recorded(ToolshedOptions{options.command, RenderOptions()}));
        return;
    }
    FuzzCheck(render.width >= 1 && render.width <= 8192 && render.height >= 1 && render.height <= 8192);
    FuzzCheck(render.frame >= 0 && render.frame <= 255);
    FuzzCheck(!render.background || *render.background <= 0xFFFFFF);
}

// ---- portage-inspect ----

std::string Recorded(const InspectorOptions& options)
{
    Record record;
    record << options.listChecks << options.self << options.check << options.json << options.checkLeaks;
    const InspectOptions& inspect = options.inspect;
    record << inspect.strict << inspect.instances << inspect.report.iconFolder << inspect.report.helpFolder
           << inspect.report.databases << inspect.report.instances << inspect.report.renderFolder
           << inspect.report.pictures;
    record << options.junit << options.diff << options.html << options.isolate << options.noIsolate
           << options.scanFolder << options.childFolder;
    for (const std::wstring& handle : options.workerHandles)
        record << handle;
    record << options.scan.jobs << options.scan.timeoutSeconds << options.scan.rescan
           << options.scan.cacheFile;
    for (const auto* checks : {&options.selection.only, &options.selection.skip}) {
        record << static_cast<long long>(checks->size());
        for (const CheckInfo* check : *checks)
            record << (check ? check->id : "(none)");
    }
    record << options.style.quiet << options.style.colour << options.colour << options.shard.index
           << options.shard.count << options.cacheInfo << options.clearCache;
    for (const std::vector<std::wstring>* paths : {&options.forget, &options.paths}) {
        record << static_cast<long long>(paths->size());
        for (const std::wstring& path : *paths)
            record << path;
    }
    record << options.mergeJUnit;
    return record.Text();
}

// What the inspector's main goes by: the way it runs is the first of these that is set, so at most
// one may be, and each finds the paths it works on; what only some ways take comes with one of them.
void CheckInspector(const InspectorOptions& options)
{
    const bool cache = options.cacheInfo || options.clearCache || !options.forget.empty();
    const bool ways[] = {options.listChecks,
                         options.self,
                         options.check,
                         !options.scanFolder.empty(),
                         !options.diff.empty(),
                         !options.mergeJUnit.empty(),
                         !options.childFolder.empty(),
                         !options.workerHandles.empty(),
                         cache};
    const auto chosen = std::count(std::begin(ways), std::end(ways), true);
    FuzzCheck(chosen <= 1);
    const bool onePackage = chosen == 0;
    const size_t paths = options.paths.size();
    if (onePackage || !options.diff.empty() || !options.childFolder.empty())
        FuzzCheck(paths == 1);
    else if (options.check || !options.mergeJUnit.empty())
        FuzzCheck(paths >= 1);
    else
        FuzzCheck(paths == 0);
    FuzzCheck(options.workerHandles.empty() || options.workerHandles.size() == 3);
    FuzzCheck(!(options.isolate && options.noIsolate));
    FuzzCheck(!(options.style.quiet && options.json));
    FuzzCheck(!(options.inspect.report.helpFolder && (options.isolate || !options.scanFolder.empty())));
    FuzzCheck(options.scan.timeoutSeconds >= 1 && options.scan.timeoutSeconds <= 86400);
    FuzzCheck(options.scan.jobs >= 0 && options.scan.jobs <= kMostWorkers);
    FuzzCheck(options.shard.index >= 1 && options.shard.index <= options.shard.count &&
              options.shard.count <= 1000);
    for (const auto* checks : {&options.selection.only, &options.selection.skip})
        FuzzCheck(std::find(checks->begin(), checks->end(), nullptr) == checks->end());
    FuzzCheck(options.colour == "auto" || options.colour == "always" || options.colour == "never");
    // Only a scan (and the cache commands, the cache's file) has workers, shards and a cache.
    const bool scanning = !options.scanFolder.empty();
    FuzzCheck(scanning || (options.scan.jobs == 0 && !options.scan.rescan && options.shard.count == 1));
    FuzzCheck(scanning || cache || options.scan.cacheFile.empty());
    // The ways that inspect nothing take none of an inspection's options.
    if (options.listChecks || options.self || cache || !options.mergeJUnit.empty()) {
        const InspectOptions& inspect = options.inspect;
        FuzzCheck(!inspect.strict && !inspect.instances && inspect.report.iconFolder.empty() &&
                  !inspect.report.helpFolder && !inspect.report.databases &&
                  inspect.report.renderFolder.empty() && !inspect.report.pictures && options.junit.empty() &&
                  options.html.empty() && !options.isolate && !options.noIsolate &&
                  options.selection.only.empty() && options.selection.skip.empty() && !options.style.quiet);
        FuzzCheck(!options.json || options.listChecks || options.self);
        FuzzCheck(!options.checkLeaks || options.self);
    }
}

// Reads the arguments twice, each time into fresh options, and checks what came of it.
template <typename Options, typename Parser, typename Check>
void ParseTwice(Parser parser, const std::vector<const wchar_t*>& argv, const std::string& tool, Check check)
{
    const Parse<Options> first = ParseWith<Options>(parser, argv);
    const Parse<Options> second = ParseWith<Options>(parser, argv);
    FuzzCheck(first.answer.has_value() == second.answer.has_value());
    if (first.answer) {
        CheckAnswer(*first.answer, tool);
        FuzzCheck(first.answer->status == second.answer->status && first.answer->text == second.answer->text);
        return;
    }
    check(first.options);
    FuzzCheck(Recorded(first.options) == Recorded(second.options));
}

}  // namespace

TARN_FUZZ_TARGET(command_lines)
{
    if (size == 0)
        return;
    const uint8_t choice = data[0];
    const char* const tools[] = {"qzx", "toolshed", "portage-inspect"};
    const std::string tool = tools[choice % 3];
    const std::wstring program = WideOf(tool);
    const std::vector<std::wstring> arguments = Arguments(data + 1, size - 1, choice >= 0x80);
    std::vector<const wchar_t*> argv = {program.c_str()};
    for (const std::wstring& argument : arguments)
        argv.push_back(argument.c_str());
    switch (choice % 3) {
    case 0:
        ParseTwice<QzxOptions>(ParseQzxCommandLine, argv, tool, CheckQzx);
        break;
    case 1:
        ParseTwice<ToolshedOptions>(ParseToolshedCommandLine, argv, tool, CheckToolshed);
        break;
    default:
        ParseTwice<InspectorOptions>(ParseInspectorCommandLine, argv, tool, CheckInspector);
        break;
    }
}
