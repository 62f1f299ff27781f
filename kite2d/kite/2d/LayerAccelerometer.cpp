#include "kite/2d/LayerAccelerometer.h"

namespace kite2d {

// No accelerometer on the desktop.
void layerSetDeviceAccelerometerEnabled(bool /*enabled*/) {}

void layerSetDeviceAccelerometerInterval(float /*interval*/) {}

} // namespace kite2d
