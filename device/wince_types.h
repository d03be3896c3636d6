// The handheld OS's types as the engine's sources and the device's calls use
// them: numbers, strings, handles, rectangles and points, with the widths the
// device gave them. The device's own screen is 240 x 320.
#pragma once

#include <cstdint>

constexpr int DEVICE_SCREEN_W = 240;
constexpr int DEVICE_SCREEN_H = 320;

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using WCHAR = wchar_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPSTR = char*;
using LPCSTR = const char*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using ATOM = uint16_t;

struct KZ_PWindow;
struct KZ_PObject;
struct KZ_PInstance;
using HWND = KZ_PWindow*;
using HINSTANCE = KZ_PInstance*;
using HGDIOBJ = KZ_PObject*;
using HBITMAP = KZ_PObject*;
using HDC = KZ_PObject*;
using HICON = KZ_PObject*;
using HCURSOR = KZ_PObject*;
using HBRUSH = KZ_PObject*;
using HMENU = KZ_PObject*;

struct RECT {
    LONG left, top, right, bottom;
};
using LPRECT = RECT*;

struct POINT {
    LONG x, y;
};
