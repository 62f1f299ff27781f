/*
 * Fills the console with its built-in commands and carries them out. The handlers run on the
 * console thread, read their arguments there and write simple answers straight to fd. Work on the
 * director, the view, the files or the textures is wrapped as a job and queued by runOnKiteThread,
 * and a job's text goes back through ConsoleReplies under the id of the connection that asked.
 * Jobs carry copies of the values they need, because a job may run after its handler has returned.
 */
#include "kite/base/Console.h"

#include "kite/2d/Node.h"
#include "kite/2d/Scene.h"
#include "kite/base/Configuration.h"
#include "kite/base/ConsoleConnection.h"
#include "kite/base/ConsoleReplies.h"
#include "kite/base/Director.h"
#include "kite/base/NumericUtils.h"
#include "kite/base/StringUtils.h"
#include "kite/base/Version.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/GLView.h"
#include "kite/renderer/TextureCache.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <sstream>

namespace kite2d {

namespace {

// One whole number from the stream as the resolution command reads it: a
// number past the 32-bit range reads as the nearest limit and ends the
// reading; a missing or unreadable one counts as 0, and so does every
// number after it.
int readResolutionNumber(std::istringstream& stream) {
    // A number that was unreadable or out of range leaves the stream failed, so "3000000000 600 1"
    // gives 2147483647, 0 and 0.
    if (!stream)
        return 0;
    // The 0 matters at the end of the text: the read then fails before it stores anything, and
    // this value is what gets judged below. "800 600" therefore has a third number of 0.
    long long value = 0;
    stream >> value;
    if (stream.fail()) {
        // operator>> leaves the limit in the value for an out-of-range number.
        if (value == std::numeric_limits<long long>::max() || value > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        if (value == std::numeric_limits<long long>::min() || value < std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();
        return 0;
    }
    if (value > std::numeric_limits<int>::max()) {
        // The read itself succeeded, because the number fits 64 bits. Failing the stream by hand
        // makes this case end the reading just as an overflow of long long does.
        stream.setstate(std::ios::failbit);
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        stream.setstate(std::ios::failbit);
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

// The next touch id: the generator seeded with the time in seconds.
int64_t nextTouchId() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return std::rand();
}

// Passes one touch to the view: phase 0 begins it, 1 moves it and any other value ends it. Without
// a director or a view the touch is dropped.
void touchOnKiteThread(int phase, int64_t id, float x, float y) {
    Director* director = Director::getInstance();
    GLView* view = director != nullptr ? director->getOpenGLView() : nullptr;
    if (view == nullptr)
        return;
    // The view takes a count and parallel arrays, so a single touch goes in as arrays of one
    // element.
    const intptr_t ids[1] = {static_cast<intptr_t>(id)};
    const float xs[1] = {x};
    const float ys[1] = {y};
    if (phase == 0)
        view->handleTouchesBegin(1, ids, xs, ys);
    else if (phase == 1)
        view->handleTouchesMove(1, ids, xs, ys);
    else
        view->handleTouchesEnd(1, ids, xs, ys);
}

} // namespace

void Console::addBuiltInCommands() {
    using namespace std::placeholders;
    // Ties a member handler to this console, so that the table can call it with just the
    // descriptor and the text. The callback holds a bare pointer to the console, so no copy of a
    // command may be run after the console is gone.
    auto bind = [this](void (Console::*handler)(int, const std::string&)) -> Command::Callback {
        return std::bind(handler, this, _1, _2);
    };

    addCommand({"allocator", "Display allocator diagnostics for all allocators. Args: [-h | help | ]",
                bind(&Console::commandAllocator)});
    addCommand({"config", "Print the Configuration object. Args: [-h | help | ]", bind(&Console::commandConfig)});

    Command debugmsg("debugmsg",
                     "Whether or not to forward the debug messages on the console. Args: [-h | help | on | off | ]",
                     bind(&Console::commandDebugMsg));
    debugmsg.addSubCommand({"on", "enable debug logging", bind(&Console::commandDebugMsgSubCommandOnOff)});
    debugmsg.addSubCommand({"off", "disable debug logging", bind(&Console::commandDebugMsgSubCommandOnOff)});
    // addCommand stores a copy, so the sub-commands must be in place before this call; one added
    // to the local debugmsg afterwards would not reach the table.
    addCommand(debugmsg);

    // This command has no callback of its own: an empty text or an unknown directive does nothing,
    // while "help" and "-h" are answered by commandGeneric before any callback is looked for.
    Command director("director", "director commands, type -h or [director help] to list supported directives");
    director.addSubCommand({"pause",
                            "pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption",
                            bind(&Console::commandDirectorSubCommandPause)});
    director.addSubCommand({"resume", "resume all scheduled timers", bind(&Console::commandDirectorSubCommandResume)});
    director.addSubCommand(
        {"stop", "Stops the animation. Nothing will be drawn.", bind(&Console::commandDirectorSubCommandStop)});
    director.addSubCommand(
        {"start", "Restart the animation again, Call this function only if [director stop] was called earlier",
         bind(&Console::commandDirectorSubCommandStart)});
    director.addSubCommand({"end", "exit this app.", bind(&Console::commandDirectorSubCommandEnd)});
    addCommand(director);

    addCommand({"exit", "Close connection to the console. Args: [-h | help | ]", bind(&Console::commandExit)});

    Command fileutils("fileutils", "Flush or print the FileUtils info. Args: [-h | help | flush | ]",
                      bind(&Console::commandFileUtils));
    fileutils.addSubCommand(
        {"flush", "Purges the file searching cache.", bind(&Console::commandFileUtilsSubCommandFlush)});
    addCommand(fileutils);

    Command fps("fps", "Turn on / off the FPS. Args: [-h | help | on | off | ]", bind(&Console::commandFps));
    fps.addSubCommand({"on", "Display the FPS on the bottom-left corner.", bind(&Console::commandFpsSubCommandOnOff)});
    fps.addSubCommand({"off", "Hide the FPS on the bottom-left corner.", bind(&Console::commandFpsSubCommandOnOff)});
    addCommand(fps);

    addCommand({"help", "Print this message. Args: [ ]", bind(&Console::commandHelp)});

    Command projection("projection", "Change or print the current projection. Args: [-h | help | 2d | 3d | ]",
                       bind(&Console::commandProjection));
    projection.addSubCommand(
        {"2d", "sets a 2D projection (orthogonal projection).", bind(&Console::commandProjectionSubCommand2d)});
    projection.addSubCommand({"3d", "sets a 3D projection with a fovy=60, znear=0.5f and zfar=1500.",
                              bind(&Console::commandProjectionSubCommand3d)});
    addCommand(projection);

    Command resolution("resolution",
                       "Change or print the window resolution. Args: [-h | help | width height resolution_policy | ]",
                       bind(&Console::commandResolution));
    // The empty name catches an empty argument text and prints the current values. A text such as
    // "800 600 1" has the key "800", matches no sub-command and falls to commandResolution. The
    // empty help text keeps this entry out of the help list.
    resolution.addSubCommand({"", "", bind(&Console::commandResolutionSubCommandEmpty)});
    addCommand(resolution);

    addCommand({"scenegraph", "Print the scene graph", bind(&Console::commandSceneGraph)});

    Command texture("texture", "Flush or print the TextureCache info. Args: [-h | help | flush | ] ",
                    bind(&Console::commandTextures));
    texture.addSubCommand(
        {"flush", "Purges the dictionary of loaded textures.", bind(&Console::commandTexturesSubCommandFlush)});
    addCommand(texture);

    // Like director, this has no callback of its own, so only its directives and the help words do
    // something.
    Command touch("touch", "simulate touch event via console, type -h or [touch help] to list supported directives");
    touch.addSubCommand(
        {"tap", "touch tap x y: simulate touch tap at (x,y).", bind(&Console::commandTouchSubCommandTap)});
    touch.addSubCommand({"swipe", "touch swipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).",
                         bind(&Console::commandTouchSubCommandSwipe)});
    addCommand(touch);

    // A lambda stands in for bind here because commandUpload takes only the descriptor and not the
    // argument text.
    addCommand({"upload", "upload file. Args: [filename base64_encoded_data]",
                [this](int fd, const std::string&) { commandUpload(fd); }});
    addCommand({"version", "print version string ", bind(&Console::commandVersion)});
}

// Hands work to the kite queue and gives back the queue's answer, or false when there is no queue.
// With printing on, the text that work returns is sent to the client; with it off, work still runs
// but its text is dropped.
bool Console::runOnKiteThread(std::function<std::string()> work, bool printing) {
    if (_kiteQueue == nullptr)
        return false;
    // The id is read here, on the console thread, because the console may be serving another
    // client by the time the job runs.
    const uint64_t id = currentConnectionId();
    // The job holds its own share of the replies object and does not capture this, so it can still
    // send if the console has gone in the meantime.
    std::shared_ptr<ConsoleReplies> replies = _replies;
    return _kiteQueue->enqueue([work = std::move(work), printing, id, replies]() {
        const std::string text = work();
        if (printing)
            replies->send(id, text, true);
    });
}

// ---- the commands (console thread)

void Console::commandAllocator(int fd, const std::string& /*args*/) {
    Utility::mydprintf(fd, "allocator diagnostics not available. KT_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in "
                           "ktConfig\n");
}

// The descriptor stays unused in the handlers that only queue a job: their answer is addressed by
// connection id, not by fd.
void Console::commandConfig(int /*fd*/, const std::string& /*args*/) {
    runOnKiteThread([]() { return Configuration::getInstance()->getInfo(); }, true);
}

void Console::commandDebugMsg(int fd, const std::string& /*args*/) {
    Utility::mydprintf(fd, "Debug message is: %s\n", _forwardDebugMessages ? "on" : "off");
}

// One handler serves both words. The text still holds the sub-command's name, so exactly "on"
// switches forwarding on and any other text switches it off.
void Console::commandDebugMsgSubCommandOnOff(int /*fd*/, const std::string& args) {
    _forwardDebugMessages = (args == "on");
}

namespace {

// Wraps one director call as a job. It takes a plain function pointer, so only lambdas without
// captures fit, and the job holds no reference to anything of the handler. The empty string is
// there because a job has to return text; the callers queue it with printing off.
std::function<std::string()> directorCall(void (*call)(Director*)) {
    return [call]() {
        // The director is looked up when the job runs, not when it is queued, so the job does
        // nothing if there is none by then.
        if (Director* director = Director::getInstance())
            call(director);
        return std::string();
    };
}

} // namespace

void Console::commandDirectorSubCommandPause(int, const std::string&) {
    runOnKiteThread(directorCall([](Director* d) { d->pause(); }), false);
}

void Console::commandDirectorSubCommandResume(int, const std::string&) {
    runOnKiteThread(directorCall([](Director* d) { d->resume(); }), false);
}

void Console::commandDirectorSubCommandStop(int, const std::string&) {
    runOnKiteThread(directorCall([](Director* d) { d->stopAnimation(); }), false);
}

void Console::commandDirectorSubCommandStart(int, const std::string&) {
    runOnKiteThread(directorCall([](Director* d) { d->startAnimation(); }), false);
}

void Console::commandDirectorSubCommandEnd(int, const std::string&) {
    runOnKiteThread(directorCall([](Director* d) { d->end(); }), false);
}

void Console::commandExit(int /*fd*/, const std::string& /*args*/) {
    // The loop closes the socket once this line is done; nothing more is
    // sent on it.
    if (_current != nullptr)
        _current->closing = true;
}

// The report function is passed by its bare address, which works only while it is static; the job
// then has no tie to this console object.
void Console::commandFileUtils(int, const std::string&) { runOnKiteThread(&Console::printFileUtils, true); }

void Console::commandFileUtilsSubCommandFlush(int, const std::string&) {
    runOnKiteThread(
        []() {
            if (FileUtils* files = FileUtils::getInstance())
                files->purgeCachedEntries();
            return std::string();
        },
        false);
}

// The display-stats flag belongs to the kite thread, so the report is made
// there and comes with its own prompt.
void Console::commandFps(int, const std::string&) {
    runOnKiteThread(
        []() {
            Director* director = Director::getInstance();
            const bool on = director != nullptr && director->isDisplayStats();
            return StringUtils::format("FPS is: %s\n", on ? "on" : "off");
        },
        true);
}

void Console::commandFpsSubCommandOnOff(int, const std::string& args) {
    // Decided before queuing, so that the job carries a plain flag. Capturing args by reference
    // would leave the job with a string that may be gone when it runs.
    const bool on = (args == "on");
    runOnKiteThread(
        [on]() {
            if (Director* director = Director::getInstance())
                director->setDisplayStats(on);
            return std::string();
        },
        false);
}

void Console::commandHelp(int fd, const std::string& /*args*/) {
    std::map<std::string, Command> commands;
    {
        // The table is copied under the lock and sent after its release, so a client that reads
        // slowly does not hold up a thread that wants to add or remove commands.
        std::lock_guard<std::mutex> guard(_commandsLock);
        commands = _commands;
    }
    sendHelp(fd, commands, "\nAvailable commands:\n");
}

void Console::commandProjection(int, const std::string&) {
    runOnKiteThread(
        []() {
            // Stays "unknown" when there is no director or the value is none of the three cases.
            const char* name = "unknown";
            if (Director* director = Director::getInstance()) {
                switch (director->getProjection()) {
                case Director::Projection::_2D: name = "2d"; break;
                case Director::Projection::_3D: name = "3d"; break;
                case Director::Projection::CUSTOM: name = "custom"; break;
                }
            }
            return StringUtils::format("Current projection: %s\n", name);
        },
        true);
}

void Console::commandProjectionSubCommand2d(int, const std::string&) {
    runOnKiteThread(directorCall([](Director* d) { d->setProjection(Director::Projection::_2D); }), false);
}

void Console::commandProjectionSubCommand3d(int, const std::string&) {
    runOnKiteThread(directorCall([](Director* d) { d->setProjection(Director::Projection::_3D); }), false);
}

// Gets the numbers as one text: "800 600 1" is width 800, height 600 and policy 1. Words after the
// third are not read. The numbers are parsed here and only applied in the job, which does nothing
// without a view.
void Console::commandResolution(int, const std::string& args) {
    std::istringstream stream(args);
    const int width = readResolutionNumber(stream);
    const int height = readResolutionNumber(stream);
    const int policy = readResolutionNumber(stream);
    runOnKiteThread(
        [width, height, policy]() {
            Director* director = Director::getInstance();
            GLView* view = director != nullptr ? director->getOpenGLView() : nullptr;
            if (view != nullptr)
                view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                              static_cast<ResolutionPolicy>(policy));
            return std::string();
        },
        false);
}

void Console::commandResolutionSubCommandEmpty(int, const std::string&) {
    runOnKiteThread(
        []() {
            Director* director = Director::getInstance();
            // The empty text is still sent as a reply, because this job is queued with printing
            // on.
            if (director == nullptr)
                return std::string();
            const Size points = director->getWinSize();
            const Size pixels = director->getWinSizeInPixels();
            Size design, visibleSize;
            Vec2 visibleOrigin;
            // Together with the default sizes above, this is what gets printed when there is no
            // view. The policy also stays UNKNOWN when the view has no GLView behind it.
            int policy = static_cast<int>(ResolutionPolicy::UNKNOWN);
            if (DirectorView* view = director->getView()) {
                design = view->getDesignResolutionSize();
                visibleSize = view->getVisibleSize();
                visibleOrigin = view->getVisibleOrigin();
                if (GLView* glView = view->getGLView())
                    policy = static_cast<int>(glView->getResolutionPolicy());
            }
            // Each %d needs an int, so the casts are required; they drop a fraction, and 1136.5
            // would print as 1136.
            return StringUtils::format("Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design "
                                       "resolution)\nResolution Policy: %d\nVisible Rect:\n\torigin: %d x "
                                       "%d\n\tsize: %d x %d\n",
                                       static_cast<int>(points.width), static_cast<int>(points.height),
                                       static_cast<int>(pixels.width), static_cast<int>(pixels.height),
                                       static_cast<int>(design.width), static_cast<int>(design.height), policy,
                                       static_cast<int>(visibleOrigin.x), static_cast<int>(visibleOrigin.y),
                                       static_cast<int>(visibleSize.width), static_cast<int>(visibleSize.height));
        },
        true);
}

void Console::commandSceneGraph(int, const std::string&) { runOnKiteThread(&Console::printSceneGraphBoot, true); }

void Console::commandTextures(int, const std::string&) {
    runOnKiteThread(
        []() {
            Director* director = Director::getInstance();
            TextureCache* cache = director != nullptr ? director->getTextureCache() : nullptr;
            return cache != nullptr ? cache->getCachedTextureInfo() : std::string();
        },
        true);
}

void Console::commandTexturesSubCommandFlush(int, const std::string&) {
    runOnKiteThread(
        []() {
            Director* director = Director::getInstance();
            if (TextureCache* cache = director != nullptr ? director->getTextureCache() : nullptr)
                cache->removeAllTextures();
            return std::string();
        },
        false);
}

void Console::commandTouchSubCommandTap(int fd, const std::string& args) {
    const std::vector<std::string> words = Utility::split(args, ' ');
    // The text still starts with "tap", so x and y are words 1 and 2: "tap 10 20" has the three
    // words needed and "tap 10" is refused. Checking before the job is made lets the refusal go
    // straight to fd with nothing queued.
    if (words.size() != 3 || !Utility::isFloat(words[1]) || !Utility::isFloat(words[2])) {
        Utility::mydprintf(fd, "touch: invalid arguments.\n");
        return;
    }
    const float x = static_cast<float>(utils::atof(words[1].c_str()));
    const float y = static_cast<float>(utils::atof(words[2].c_str()));
    _touchId = nextTouchId();
    // The job gets a copy, because _touchId may already hold the id of a later touch command when
    // the job runs. Begin and end must carry the same id to count as one touch.
    const int64_t id = _touchId;
    runOnKiteThread(
        [id, x, y]() {
            // Begin and end share one job, so no other queued job can come between them.
            touchOnKiteThread(0, id, x, y);
            touchOnKiteThread(2, id, x, y);
            return std::string();
        },
        false);
}

void Console::commandTouchSubCommandSwipe(int fd, const std::string& args) {
    const std::vector<std::string> words = Utility::split(args, ' ');
    // Five words are needed, the directive and two points, as in "swipe 0 0 3 0".
    if (words.size() != 5 || !Utility::isFloat(words[1]) || !Utility::isFloat(words[2]) ||
        !Utility::isFloat(words[3]) || !Utility::isFloat(words[4])) {
        Utility::mydprintf(fd, "touch: invalid arguments.\n");
        return;
    }
    const float x1 = static_cast<float>(utils::atof(words[1].c_str()));
    const float y1 = static_cast<float>(utils::atof(words[2].c_str()));
    const float x2 = static_cast<float>(utils::atof(words[3].c_str()));
    const float y2 = static_cast<float>(utils::atof(words[4].c_str()));
    _touchId = nextTouchId();
    const int64_t id = _touchId;

    // Each phase of the swipe becomes a job of its own, unlike the tap. The calls below must
    // therefore stay in the order begin, moves, end, and they all share the one id captured here.
    auto queue = [this, id](int phase, float x, float y) {
        runOnKiteThread(
            [phase, id, x, y]() {
                touchOnKiteThread(phase, id, x, y);
                return std::string();
            },
            false);
    };

    queue(0, x1, y1);
    // The axis with the larger distance leads and moves by 1 in each step, which also sets the
    // number of moves. Equal distances take the dy branch.
    float dx = std::fabs(x1 - x2);
    float dy = std::fabs(y1 - y2);
    float x = x1;
    float y = y1;
    // From (0,0) to (3,0) dx is 3 and then 2, which gives moves to (1,0) and (2,0); at 1 the loop
    // stops and the end event covers the last unit. The loop condition also keeps the divisor dx
    // above 1.
    if (dx > dy) {
        // Bounded: dx drops by 1 each step (a NaN or infinite distance was
        // refused by isFloat's reading of plain numbers only).
        while (dx > 1) {
            // Both tests are strict, so a coordinate that is the same at both ends stays where it
            // is.
            if (x1 < x2)
                x += 1;
            if (x1 > x2)
                x -= 1;
            if (y1 < y2)
                y += dy / dx;
            if (y1 > y2)
                y -= dy / dx;
            queue(1, x, y);
            dx -= 1;
        }
    } else {
        // The same walk led by y: (0,0) to (0,3) moves to (0,1) and (0,2). When both distances are
        // 1 or less no move is queued, and the swipe is just a begin and an end.
        while (dy > 1) {
            if (x1 < x2)
                x += dx / dy;
            if (x1 > x2)
                x -= dx / dy;
            if (y1 < y2)
                y += 1;
            if (y1 > y2)
                y -= 1;
            queue(1, x, y);
            dy -= 1;
        }
    }
    // Uses the given end point and not the running x and y, so the touch ends exactly where the
    // client asked, whatever the steps added up to.
    queue(2, x2, y2);
}

void Console::commandVersion(int fd, const std::string& /*args*/) { Utility::mydprintf(fd, "%s\n", kite2dVersion()); }

// ---- printing on the kite thread

std::string Console::printFileUtils() {
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr)
        return std::string();
    // The sections are gathered into one string, because a job gives back a single text and that
    // text becomes a single reply.
    std::string out = "\nSearch Paths:\n";
    for (const std::string& path : files->getSearchPaths())
        out += path + "\n";
    out += "\nResolution Order:\n";
    for (const std::string& order : files->getSearchResolutionsOrder())
        out += order + "\n";
    out += "\nWritable Path:\n";
    out += files->getWritablePath() + "\n";
    out += "\nFull Path Cache:\n";
    for (const auto& entry : files->getFullPathCache())
        out += entry.first + " -> " + entry.second + "\n";
    return out;
}

std::string Console::printSceneGraphBoot() {
    std::string out = "\n";
    Director* director = Director::getInstance();
    Scene* scene = director != nullptr ? director->getRunningScene() : nullptr;
    // Without a running scene nothing is walked, and the report ends with a total of 0.
    const int total = scene != nullptr ? printSceneGraph(out, scene, 0) : 0;
    out += StringUtils::format("Total Nodes: %d\n", total);
    return out;
}

// Appends the node and then its children, depth first, and returns the number of nodes written,
// itself included: a scene with two childless children gives 3. The node must not be null;
// printSceneGraphBoot checks the root before it calls.
int Console::printSceneGraph(std::string& out, Node* node, int level) {
    // One dash for each level: the root at level 0 starts with just the blank, and a grandchild
    // starts with two dashes and the blank.
    out.append(static_cast<size_t>(level), '-');
    out += " " + node->getDescription() + "\n";
    int total = 1;
    for (Node* child : node->getChildren())
        total += printSceneGraph(out, child, level + 1);
    return total;
}

} // namespace kite2d
