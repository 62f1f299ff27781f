#pragma once
// kite2d::Console: the engine's remote debug console. A plain-text TCP service
// on a thread of its own ("Console"): each client gets the prompt "> ", sends
// command lines ended by LF (a CR before it is allowed) and reads plain-text
// replies between prompts. The Director makes one console and deletes it;
// nothing in this system starts it (listenOnTCP / listenOnFileDescriptor have
// no caller), so by default it only holds its command table.
//
// Access: the console serves loopback addresses only (a bind address or a
// handed-over socket that is not loopback is refused), and a client must
// send the console's access token (getAccessToken: 32 random hex digits made
// once per console, printed to standard error, never to the engine log, whenever
// listening starts) as its first line before any command runs; a wrong first
// line closes the connection. Uploads go only into the "console-uploads"
// folder under the writable path, each a new file (an existing one is never
// replaced) of at most kMaxUploadBytes, named without any path separator and
// not starting with a dot.
//
// Threads: construction, listening, stop and destruction on the kite thread;
// the console thread reads every client without blocking on any (poll with a
// 16 ms wake-up), runs the command callbacks and answers them. Commands that
// touch or print engine state queue a task on the kite thread (the task
// queue of the Director that was current when listening started); such a
// task replies through the client's connection id, so a reply to a client
// that has gone is dropped and never reaches a reused socket number. log()
// may be called from any thread.

#include "kite/base/KiteThreadTaskQueue.h"
#include "kite/base/Ref.h"
#include "log/QVLog.h"

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class COSAThread;

namespace kite2d {

class Node;
class ConsoleConnection;
class ConsoleReplies;

class Console : public Ref {
public:
    // Helpers shared by the server and the command handlers. Sends go out
    // with MSG_NOSIGNAL (a closed peer never raises SIGPIPE) on non-blocking
    // sockets: a client that does not read its replies loses them rather than
    // holding the console thread.
    class Utility {
    public:
        // `length` bytes in pieces of at most 512, one send each (a short send
        // is not repeated); the sum of what was sent. A buffer that is exactly
        // the prompt is refused (0, and a line on standard error).
        static ssize_t sendToConsole(int fd, const void* buffer, size_t length, int flags = 0);
        // printf into 16,386 bytes (longer text is cut), then sendToConsole.
        static ssize_t mydprintf(int fd, const char* format, ...) QVLOG_PRINTF(2, 3);
        // The prompt in one send, without the prompt guard.
        static ssize_t sendPrompt(int fd);
        // Process-wide, "> " at start; change it only while no console serves.
        static void setPrompt(const std::string& prompt);
        static const std::string& getPrompt();

        // POSIX-locale white space (blank, tab, LF, VT, FF, CR), in place.
        static std::string& ltrim(std::string& text);
        static std::string& rtrim(std::string& text);
        static std::string& trim(std::string& text);
        // Pieces up to each delimiter: two in a row give an empty piece, one at
        // the very end gives none, an empty text gives none.
        static std::vector<std::string> split(const std::string& text, char delimiter);
        static std::vector<std::string>& split(const std::string& text, char delimiter, std::vector<std::string>& out);
        // One float read over the whole text, leading white space not skipped:
        // "1", "-2.5", "1e3" yes; "", " 1", "1 ", "1x" no.
        static bool isFloat(const std::string& text);

    private:
        static std::string _prompt;
    };

    // One command word with its help text, callback and sub-commands. A
    // copyable value; copies are deep.
    class Command {
    public:
        // (client socket, argument text); runs on the console thread.
        using Callback = std::function<void(int, const std::string&)>;

        Command() = default;
        Command(const std::string& name, const std::string& help);
        Command(const std::string& name, const std::string& help, const Callback& callback);

        void addCallback(const Callback& callback);
        // Stores a copy under its name, replacing one of that name whole.
        void addSubCommand(const Command& sub);
        // The sub-command, or null (valid until the sub-commands change).
        const Command* getSubCommand(const std::string& name) const;
        void delSubCommand(const std::string& name);

        // The help text ("%s\n", when not empty) and the sub-command list.
        void commandHelp(int fd, const std::string& args);
        // One line's work: a first argument word "help" or "-h" prints the
        // help, one that names a sub-command runs that sub-command's callback,
        // anything else this command's own callback; each gets the whole
        // argument text. No callback: nothing.
        void commandGeneric(int fd, const std::string& args);

        const std::string& getName() const { return _name; }
        const std::string& getHelp() const { return _help; }
        const std::map<std::string, Command>& getSubCommands() const { return _subCommands; }

    private:
        std::string _name;
        std::string _help;
        Callback _callback;
        std::map<std::string, Command> _subCommands;
    };

    // The largest upload, in decoded bytes.
    static constexpr size_t kMaxUploadBytes = size_t(8) << 20;
    // The folder under the writable path that uploads land in.
    static const char* const kUploadFolder; // "console-uploads"

    // The fifteen built-in commands; not listening.
    Console();
    // stop(), then the members go.
    ~Console() override;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Kite thread. Listens on `port` (0: any free port) on the loopback
    // addresses, or on the bind address, which must be a loopback one, and
    // serves it. False, with a line on standard error, when nothing could be
    // bound.
    bool listenOnTCP(int port);
    // Kite thread. Serves a socket that already listens; it must be bound to
    // a loopback address (or be a local socket). False while serving (the
    // socket is left alone) or for a socket that is not loopback. From here
    // the console owns the socket and closes it when it stops.
    bool listenOnFileDescriptor(int fd);
    // Kite thread (never the console thread). Ends serving and waits for the
    // console thread; clients and the listening socket are closed. Nothing
    // when not serving.
    void stop();
    // Kite thread, before listening. A numeric IPv4 or IPv6 address.
    void setBindAddress(const std::string& address);
    bool isIpv6Server() const { return _ipv6Server.load(); }
    bool isServing() const { return _running.load(); }

    // Any thread. While serving with forwarding on ("debugmsg on"), queues a
    // copy of the text for every client connected at the next pass; else
    // drops it.
    void log(const char* text);

    // Kite thread, before listening. The largest upload in decoded bytes
    // (kMaxUploadBytes at start).
    void setMaxUploadBytes(size_t bytes) { _maxUploadBytes = bytes; }

    // The token a client sends as its first line.
    const std::string& getAccessToken() const { return _accessToken; }

    // ---- the command table (byte-wise name order). Any thread; a line runs
    // on a copy of its command, so a change applies from the next line.
    // Pointers answered stay valid until the table changes.
    void addCommand(const Command& cmd);
    void addSubCommand(const std::string& cmdName, const Command& sub);
    void addSubCommand(Command& cmd, const Command& sub);
    const Command* getCommand(const std::string& name) const;
    const Command* getSubCommand(const std::string& cmdName, const std::string& subName) const;
    const Command* getSubCommand(const Command& cmd, const std::string& subName) const;
    void delCommand(const std::string& name);
    void delSubCommand(const std::string& cmdName, const std::string& subName);
    void delSubCommand(Command& cmd, const std::string& subName);

    // The title (sent as it is), then "\t<name>", 3 - len/8 tabs when
    // positive, and "<help>\n" for every entry with a help text.
    static void sendHelp(int fd, const std::map<std::string, Command>& commands, const char* title);

private:
    // ---- server (ConsoleServer.cpp), console thread unless noted
    static void loopMain(void* self);
    void loop();
    void addClient();
    // Reads what the client has sent and handles every complete unit; false
    // when the client is to be dropped.
    bool readClient(ConsoleConnection& client);
    bool handleInput(ConsoleConnection& client);
    // One command line; false drops the client.
    bool parseCommand(ConsoleConnection& client, const std::string& line);
    void forwardDebugMessages();
    void closeAllClients();
    bool startServing(int fd); // kite thread

    // ---- uploads (ConsoleUpload.cpp), console thread
    // The table's "upload" entry: the name follows in the connection.
    void commandUpload(int fd);
    // Decodes one group of four base64 bytes into the client's open upload.
    void commandUploadGroup(ConsoleConnection& client, const std::string& group);

    // ---- built-in commands (ConsoleCommands.cpp), console thread
    void addBuiltInCommands();
    void commandAllocator(int fd, const std::string& args);
    void commandConfig(int fd, const std::string& args);
    void commandDebugMsg(int fd, const std::string& args);
    void commandDebugMsgSubCommandOnOff(int fd, const std::string& args);
    void commandDirectorSubCommandPause(int fd, const std::string& args);
    void commandDirectorSubCommandResume(int fd, const std::string& args);
    void commandDirectorSubCommandStop(int fd, const std::string& args);
    void commandDirectorSubCommandStart(int fd, const std::string& args);
    void commandDirectorSubCommandEnd(int fd, const std::string& args);
    void commandExit(int fd, const std::string& args);
    void commandFileUtils(int fd, const std::string& args);
    void commandFileUtilsSubCommandFlush(int fd, const std::string& args);
    void commandFps(int fd, const std::string& args);
    void commandFpsSubCommandOnOff(int fd, const std::string& args);
    void commandHelp(int fd, const std::string& args);
    void commandProjection(int fd, const std::string& args);
    void commandProjectionSubCommand2d(int fd, const std::string& args);
    void commandProjectionSubCommand3d(int fd, const std::string& args);
    void commandResolution(int fd, const std::string& args);
    void commandResolutionSubCommandEmpty(int fd, const std::string& args);
    void commandSceneGraph(int fd, const std::string& args);
    void commandTextures(int fd, const std::string& args);
    void commandTexturesSubCommandFlush(int fd, const std::string& args);
    void commandTouchSubCommandTap(int fd, const std::string& args);
    void commandTouchSubCommandSwipe(int fd, const std::string& args);
    void commandVersion(int fd, const std::string& args);
    // Queues `work` (run on the kite thread with the Director) for the client
    // being served; when `printing`, the text it returns goes to the client,
    // then a prompt. False when there is no kite thread queue.
    bool runOnKiteThread(std::function<std::string()> work, bool printing);
    uint64_t currentConnectionId() const;

    // Kite thread, printing into the returned text.
    static std::string printFileUtils();
    static std::string printSceneGraphBoot();
    static int printSceneGraph(std::string& out, Node* node, int level);

    // ---- state
    int _listenSocket = -1;
    std::vector<std::unique_ptr<ConsoleConnection>> _clients; // console thread
    std::unique_ptr<COSAThread> _loopThread;
    std::atomic<bool> _running{false};
    std::atomic<bool> _stopRequested{false};
    std::atomic<bool> _ipv6Server{false};
    mutable std::mutex _commandsLock; // guards _commands
    std::map<std::string, Command> _commands;
    std::atomic<bool> _forwardDebugMessages{false};
    std::mutex _debugMessagesMutex; // guards _debugMessages
    std::vector<std::string> _debugMessages;
    int64_t _touchId = 0; // console thread
    std::string _bindAddress;

    std::string _accessToken;
    size_t _maxUploadBytes = kMaxUploadBytes;
    std::string _uploadDirectory; // set on the kite thread before serving; "" refuses uploads
    KiteTaskQueueHandle _kiteQueue; // set on the kite thread before serving
    std::shared_ptr<ConsoleReplies> _replies;
    ConsoleConnection* _current = nullptr; // the client whose line runs (console thread)
};

} // namespace kite2d
