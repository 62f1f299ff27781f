/*
 * Destroys the pool manager from the base destructor, so after the derived destructors' bodies
 * have run.
 */
#include "kite/platform/ApplicationProtocol.h"

#include "kite/base/AutoreleasePool.h"

namespace kite2d {

ApplicationProtocol::~ApplicationProtocol() { PoolManager::destroyInstance(); }

} // namespace kite2d
