#include "kite/base/Console.h"
#include "kite/base/DirectorServices.h"

namespace kite2d {

namespace {

// The Director's console: made with the Director, never started by it, and
// stopped and released with it.
class EngineConsole : public DirectorConsole {
public:
    EngineConsole() : _console(new Console()) {}
    ~EngineConsole() override { _console->release(); }
    Console* getConsole() override { return _console; }

private:
    Console* _console;
};

} // namespace

DirectorConsole* DirectorServices::newConsole() { return new EngineConsole(); }

} // namespace kite2d
