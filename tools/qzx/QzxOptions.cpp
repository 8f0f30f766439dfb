/*
 * Turns qzx's arguments into a QzxOptions with CLI11. Each subcommand binds its arguments straight
 * to fields of the caller's options, so the parse itself fills them in, and the subcommand that
 * was parsed is then mapped to its QzxCommand. An answer from ParseCommandLine ends the function
 * before the command is chosen.
 */
#include "QzxOptions.h"

#include <utility>

std::optional<CommandLineAnswer> ParseQzxCommandLine(int argc, const wchar_t* const* argv,
                                                     QzxOptions& options)
{
    CLI::App app("Makes, lists, checks, extracts and changes virtual volumes (.qzx files).", "qzx");
    PrepareCommandLine(app);
    // At most one subcommand is taken, which is what lets several of them bind the same volume and
    // path fields.
    app.require_subcommand(0, 1);
    const char volumeHelp[] = "the volume file";
    const char pathHelp[] = "a path inside the volume, names between \"/\"";

    CLI::App* create = app.add_subcommand("create", "make a new volume holding a copy of FOLDER's tree");
    create->add_option("VOLUME", options.volume, "the volume file to make; it must not exist yet")
        ->required();
    create->add_option("FOLDER", options.folder, "the folder whose tree is copied in")->required();
    CLI::App* list = app.add_subcommand("list", "list every entry, depth first in stored order");
    list->add_option("VOLUME", options.volume, volumeHelp)->required();
    list->add_flag("--json", options.json, "print the entries as one JSON array (text lines by default)");
    CLI::App* extract = app.add_subcommand("extract", "write the volume's tree under DIR");
    extract->add_option("VOLUME", options.volume, volumeHelp)->required();
    extract->add_option("DIR", options.dir, "the folder written into, made when missing")->required();
    CLI::App* add = app.add_subcommand("add", "copy FILE in at PATH (into PATH when it is a folder)");
    add->add_option("VOLUME", options.volume, volumeHelp)->required();
    add->add_option("FILE", options.file, "the file copied in")->required();
    add->add_option("PATH", options.path, pathHelp)->required();
    CLI::App* makeDir = app.add_subcommand("mkdir", "make a folder at PATH");
    makeDir->add_option("VOLUME", options.volume, volumeHelp)->required();
    makeDir->add_option("PATH", options.path, pathHelp)->required();
    CLI::App* rm = app.add_subcommand("rm", "remove a file, or a folder with everything in it");
    rm->add_option("VOLUME", options.volume, volumeHelp)->required();
    rm->add_option("PATH", options.path, pathHelp)->required();
    // No pointer is kept for check, because it is the command chosen when no subcommand in the
    // table below was parsed.
    app.add_subcommand("check", "list every problem of the blocks, map and nodes, then the counts")
        ->add_option("VOLUME", options.volume, volumeHelp)
        ->required();
    // The fields are written during this call, so on an early return some may already hold new
    // values while options.command is untouched.
    if (std::optional<CommandLineAnswer> answer = ParseCommandLine(app, argc, argv))
        return answer;

    // A new subcommand needs a row here, or it would run as check. For "rm a.qzx docs" the parse
    // sets volume to "a.qzx" and path to "docs", and the last row then gives kRemove.
    const std::pair<const CLI::App*, QzxCommand> commands[] = {
        {create, QzxCommand::kCreate}, {list, QzxCommand::kList},          {extract, QzxCommand::kExtract},
        {add, QzxCommand::kAdd},       {makeDir, QzxCommand::kMakeFolder}, {rm, QzxCommand::kRemove},
    };
    options.command = QzxCommand::kCheck;
    for (const auto& [subcommand, command] : commands)
        if (subcommand->parsed())
            options.command = command;
    return std::nullopt;
}
