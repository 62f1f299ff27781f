/*
 * Forwards the Director's configuration calls to the Configuration singleton through an adapter
 * that holds no state.
 */
#include "kite/base/Configuration.h"
#include "kite/base/DirectorServices.h"

namespace kite2d {

namespace {

// The engine configuration singleton.
class EngineConfiguration : public DirectorConfiguration {
public:
    Value getValue(const std::string& key, const Value& defaultValue) const override {
        // Fetched anew on each call, so no pointer is left dangling after destroyInstance.
        return Configuration::getInstance()->getValue(key, defaultValue);
    }
    void gatherGPUInfo() override { Configuration::getInstance()->gatherGPUInfo(); }
    void destroyInstance() override { Configuration::destroyInstance(); }
};

} // namespace

DirectorConfiguration& DirectorServices::configuration() {
    // Built on the first call; destroyInstance leaves this adapter itself usable.
    static EngineConfiguration configuration;
    return configuration;
}

} // namespace kite2d
