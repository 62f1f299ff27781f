#pragma once
// What layers ask of the device's accelerometer: Device::setAccelerometerEnabled
// and Device::setAccelerometerInterval. The desktop has no accelerometer:
// the device answers both with nothing, and so do these.
//
// Kite thread only.

namespace kite2d {

void layerSetDeviceAccelerometerEnabled(bool enabled);
// Seconds between samples.
void layerSetDeviceAccelerometerInterval(float interval);

} // namespace kite2d
