#pragma once
// A private D-Bus session per test process for the tests of the Secret
// Service store, so they never touch the user's keyring and run in
// parallel. EnsureSecretService starts dbus-daemon and gnome-keyring-daemon
// (its secrets component, the login keyring created and unlocked with a test
// password); EnsureBusWithoutSecretService starts a bus that has no Secret
// Service and cannot start one. Either sets, for the whole process and the
// commands it runs (secret-tool), DBUS_SESSION_BUS_ADDRESS, and HOME and the
// XDG folders to a fresh temporary folder. Use one of the two per process,
// before anything opens the session bus. Children stop at exit.
//
// Call from the test's thread; thread-safe.

#include <string>

namespace vltest {

// False, with the reason in `why`, when a program is missing or the service
// did not come up within 10 s. Later calls return the first result.
bool EnsureSecretService(std::string* why = nullptr);
bool EnsureBusWithoutSecretService(std::string* why = nullptr);

// The temporary home folder, empty before a successful call.
std::string PrivateSessionHome();

} // namespace vltest
