/*
 * Keeps the console's table of named commands and hands an argument text to the handler that fits
 * it. Each command holds its own map of sub-commands, and commandGeneric picks help, a sub-command
 * or the command's own callback by the first word. The Console methods that reach the table by
 * name hold _commandsLock during the lookup and the change; the overloads that take a Command work
 * on the caller's object without it.
 */
#include "kite/base/Console.h"

namespace kite2d {

Console::Command::Command(const std::string& name, const std::string& help) : _name(name), _help(help) {}

Console::Command::Command(const std::string& name, const std::string& help, const Callback& callback)
    : _name(name), _help(help), _callback(callback) {}

void Console::Command::addCallback(const Callback& callback) { _callback = callback; }

// Stores a copy and replaces a sub-command of the same name, so later changes to sub do not show
// here.
void Console::Command::addSubCommand(const Command& sub) { _subCommands[sub._name] = sub; }

const Console::Command* Console::Command::getSubCommand(const std::string& name) const {
    auto found = _subCommands.find(name);
    return found == _subCommands.end() ? nullptr : &found->second;
}

void Console::Command::delSubCommand(const std::string& name) { _subCommands.erase(name); }

void Console::Command::commandHelp(int fd, const std::string& /*args*/) {
    if (!_help.empty())
        Utility::mydprintf(fd, "%s\n", _help.c_str());
    if (!_subCommands.empty())
        sendHelp(fd, _subCommands, "");
}

void Console::Command::commandGeneric(int fd, const std::string& args) {
    // The key is the first word; a text that starts with a blank (or has
    // none) is its own key.
    const size_t blank = args.find(' ');
    const std::string key = (blank == std::string::npos || blank == 0) ? args : args.substr(0, blank);

    if (key == "help" || key == "-h") {
        commandHelp(fd, args);
        return;
    }
    // The callback gets the whole text with its own name still in front: "tap 10 20" finds "tap"
    // and passes all three words on. An empty text has the key "", which a sub-command with an
    // empty name can claim.
    auto sub = _subCommands.find(key);
    if (sub != _subCommands.end()) {
        if (sub->second._callback)
            sub->second._callback(fd, args);
        // A known sub-command without a callback ends here too; the command's own callback does
        // not run in its place.
        return;
    }
    if (_callback)
        _callback(fd, args);
}

void Console::addCommand(const Command& cmd) {
    std::lock_guard<std::mutex> guard(_commandsLock);
    _commands[cmd.getName()] = cmd;
}

void Console::addSubCommand(const std::string& cmdName, const Command& sub) {
    std::lock_guard<std::mutex> guard(_commandsLock);
    auto found = _commands.find(cmdName);
    // An unknown command name is ignored and nothing is added.
    if (found != _commands.end())
        found->second.addSubCommand(sub);
}

void Console::addSubCommand(Command& cmd, const Command& sub) { cmd.addSubCommand(sub); }

const Console::Command* Console::getCommand(const std::string& name) const {
    std::lock_guard<std::mutex> guard(_commandsLock);
    auto found = _commands.find(name);
    return found == _commands.end() ? nullptr : &found->second;
}

const Console::Command* Console::getSubCommand(const std::string& cmdName, const std::string& subName) const {
    std::lock_guard<std::mutex> guard(_commandsLock);
    auto found = _commands.find(cmdName);
    return found == _commands.end() ? nullptr : found->second.getSubCommand(subName);
}

const Console::Command* Console::getSubCommand(const Command& cmd, const std::string& subName) const {
    return cmd.getSubCommand(subName);
}

void Console::delCommand(const std::string& name) {
    std::lock_guard<std::mutex> guard(_commandsLock);
    _commands.erase(name);
}

void Console::delSubCommand(const std::string& cmdName, const std::string& subName) {
    std::lock_guard<std::mutex> guard(_commandsLock);
    auto found = _commands.find(cmdName);
    if (found != _commands.end())
        found->second.delSubCommand(subName);
}

void Console::delSubCommand(Command& cmd, const std::string& subName) { cmd.delSubCommand(subName); }

void Console::sendHelp(int fd, const std::map<std::string, Command>& commands, const char* title) {
    Utility::sendToConsole(fd, title, std::char_traits<char>::length(title), 0);
    for (const auto& entry : commands) {
        const Command& command = entry.second;
        // An entry without a help text can be called but is not listed.
        if (command.getHelp().empty())
            continue;
        Utility::mydprintf(fd, "\t%s", command.getName().c_str());
        // Lines up the help texts on eight-column tab stops: "fps" (3 characters) gets 3 tabs,
        // "resolution" (10) gets 2, and a name of 24 or more gets none.
        const int tabs = 3 - static_cast<int>(command.getName().size() / 8);
        if (tabs > 0)
            Utility::sendToConsole(fd, "\t\t\t", static_cast<size_t>(tabs), 0);
        Utility::mydprintf(fd, "%s\n", command.getHelp().c_str());
    }
}

} // namespace kite2d
