// Kept apart from the device layer: the host's own headers declare the same
// names as the device layer does.
#include "device/host_path.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdint>
#include <vector>

namespace zp {

std::wstring host_program_path() {
#ifdef _WIN32
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return {};
        if (n < path.size()) return std::wstring(path.data(), n);
        path.resize(path.size() * 2);  // cut short: try again with more room
    }
#else
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::wstring wide;
    for (ssize_t i = 0; i < n; i++) wide.push_back(path[i] == '/' ? L'\\' : wchar_t(uint8_t(path[i])));
    return wide;
#endif
}

}  // namespace zp
