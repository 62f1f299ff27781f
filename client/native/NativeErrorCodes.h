#pragma once
// The short codes a native session client fails with (NativeVN::GetErrorCode),
// one per construction step that can fail, and the stall that ends a
// connected session. The scene passes them on to the page as they stand, and
// the "nativeCreationError" option names the step to fail by them, so the
// texts never change. There is no "N11". Plain values; any thread.

namespace VorteluneConnection {

constexpr wchar_t NATIVE_ERROR_ENGINE[] = L"N01"; // the engine client
constexpr wchar_t NATIVE_ERROR_VIDEO_TARGET[] = L"N02";
constexpr wchar_t NATIVE_ERROR_AUDIO_TARGET[] = L"N03";
constexpr wchar_t NATIVE_ERROR_REPORTING_TARGET[] = L"N04";
constexpr wchar_t NATIVE_ERROR_INPUT_TARGET[] = L"N05";
// Never raised: as a simulated failure it only feeds the input target a map
// that does not parse.
constexpr wchar_t NATIVE_ERROR_INVALID_INPUT_MAP[] = L"N06";
constexpr wchar_t NATIVE_ERROR_TEST_CARD[] = L"N07"; // the internal test card's set-up
constexpr wchar_t NATIVE_ERROR_NO_SERVER[] = L"N08"; // no "server" in the session URL
constexpr wchar_t NATIVE_ERROR_NO_PORT[] = L"N09"; // no "port" in the session URL
constexpr wchar_t NATIVE_ERROR_ENGINE_SETUP[] = L"N10"; // the engine client's set-up for the server
// No picture for too long while connected and not paused.
constexpr wchar_t NATIVE_ERROR_CONNECTION_CLOSED[] = L"N12";

} // namespace VorteluneConnection
