#pragma once
// What layers ask of the device's accelerometer: Device::setAccelerometerEnabled
// and Device::setAccelerometerInterval. The desktop has no accelerometer and
// the device services answer both with nothing, so the bodies here are empty
// until those services exist; then they forward to them.
//
// Kite thread only.

namespace kite2d {

void layerSetDeviceAccelerometerEnabled(bool enabled);
// Seconds between samples.
void layerSetDeviceAccelerometerInterval(float interval);

} // namespace kite2d
