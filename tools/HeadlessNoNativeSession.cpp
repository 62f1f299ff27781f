// vl_headless_session in a build without the native session client: a
// session URL is refused with a clear message.
#include <cstdio>
#include <cstring>

bool IsSessionURL(const char* text) {
    return std::strncmp(text, "vortelune://", 12) == 0 || std::strncmp(text, "noServer", 8) == 0;
}

int RunNativeSession(int, char** argv) {
    std::fprintf(stderr, "%s: this build has no native session client; give ADDRESS:PORT\n", argv[0]);
    return 2;
}
