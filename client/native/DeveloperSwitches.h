#pragma once
// Which build flavour this program is. It is chosen at link time: a program
// links exactly one of the object libraries vl_native_release_build and
// vl_native_developer_build (the tests link the developer one, the release
// build's tests the release one). Any thread.

namespace VorteluneConnection {

// True in a program linked with vl_native_developer_build.
bool IsDeveloperBuild();

} // namespace VorteluneConnection
