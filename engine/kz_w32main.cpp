// Start-up and shut-down, the frame loop with its pacing, and the window
// procedure with the presentation of the frame buffer.
#include <cstdlib>
#include <cstring>
#include <string>
#ifndef __cpp_exceptions
#include <csetjmp>
#endif

#include "kz_gamehost.h"
#include "kz_internal.h"
#include "kz_tap.h"

int32_t kz_FPS = KZ_START_FPS;
int32_t kz_destFPS = KZ_START_FPS;
int32_t kz_FPSms = KZ_START_FPSMS;
uint8_t kz_showfps = KZ_START_SHOWFPS;
uint8_t kz_refresh = KZ_START_REFRESH;
uint8_t kz_nfps = 0;
uint32_t kz_fpscnt[64];
uint8_t kz_fps_first = 0;
uint8_t kz_timeron[16];
uint32_t KZ_Timer[16];
HWND kz_hwnd = nullptr;
HINSTANCE kz_instance = nullptr;
HBITMAP hbitmap = nullptr;
char* KZ_Path = nullptr;
uint16_t kz_buffer[KZ_SCREEN_W * KZ_SCREEN_H];
int16_t kz_engine::stylusx = 0, kz_engine::stylusy = 0;
uint8_t kz_engine::stylusheld = 0;

static uint8_t initialized = 0;
static uint32_t next = 0;
static uint32_t fps_yet = 0;
static KZ_FrameTap* tap = nullptr;
static uint32_t frames = 0;
// The program's window was painted since the frame's wait began.
static bool painted = false;

void kz_resetframeloop() {
    initialized = 0;
    next = 0;
    fps_yet = 0;
    frames = 0;
}

#ifndef __cpp_exceptions
// Built without C++ exceptions (the web page), a closed window leaves the game
// by a jump back to kz_run: what the game's frames held on their stack is not
// destroyed (the program is ending).
static std::jmp_buf* leave_to = nullptr;
#endif

// The window was closed under the game: back to kz_run, out of the game.
[[noreturn]] static void leave_game() {
#ifdef __cpp_exceptions
    throw kz_windowclosed{};
#else
    if (leave_to) std::longjmp(*leave_to, 1);
    std::abort();  // no game runs
#endif
}

void kz_settap(KZ_FrameTap* t) { tap = t; }
KZ_FrameTap* kz_gettap() { return tap; }
uint32_t kz_framecount() { return frames; }

// ---- start-up and shut-down ---------------------------------------------------

#ifndef __cpp_exceptions
// The game's run and its sound's tail, apart from kz_run's jump target: no
// value of this frame is read after a jump. In a page it is the one function
// between the page's script (the jump's call) and the game, which it calls
// through a pointer: the page's waits pass through it, so it is named to
// Asyncify (cmake/page-asyncify.txt) and stays a function of its own at every
// optimisation level.
[[gnu::noinline]] static int run_game(int (*gamemain)()) {
    const int result = gamemain();
    kz_soundtail();
    return result;
}
#endif

int kz_run(HINSTANCE instance, int (*gamemain)()) {
    WNDCLASSW wc{};
    wc.style = 0;
    wc.lpfnWndProc = MainProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = nullptr;
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(0x40000010));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = L"kz";
    if (!RegisterClassW(&wc)) return 1;

    const std::string title = zp::game_title();
    const std::wstring wide_title(title.begin(), title.end());
    HWND window = CreateWindowExW(0, L"kz", wide_title.c_str(), WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  KZ_SCREEN_W, KZ_SCREEN_H, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;

    hbitmap = CreateBitmap(KZ_SCREEN_W, KZ_SCREEN_H, 1, 16, nullptr);
    ShowWindow(window, 7);
    UpdateWindow(window);
    kz_hwnd = window;
    kz_instance = instance;
    kz_getcurrentpath();

    int result = 0;
#ifdef __cpp_exceptions
    try {
        result = gamemain();
        kz_soundtail();
    } catch (const kz_windowclosed&) {
        // The window was closed under the game: leave it and shut down.
    }
#else
    std::jmp_buf left;
    std::jmp_buf* const outer = leave_to;
    leave_to = &left;
    // The window closed under the game comes back here (setjmp then says 1).
    if (setjmp(left) == 0) result = run_game(gamemain);
    leave_to = outer;
#endif
    kz_clean();
    return result;
}

void kz_getcurrentpath() {
    WCHAR path[260];
    path[0] = 0;
    DWORD length = GetModuleFileNameW(kz_instance, path, 260);
    int n = int(length) + 1;
    KZ_Path = static_cast<char*>(malloc(size_t(2 * n)));
    if (!KZ_Path) return;
    if (!WideCharToMultiByte(CP_ACP, 0, path, n, KZ_Path, 2 * n, nullptr, nullptr)) {
        free(KZ_Path);
        KZ_Path = nullptr;
        return;
    }
    // Keep the directory with its final separator.
    char* last = strrchr(KZ_Path, '\\');
    if (last)
        last[1] = 0;
    else
        KZ_Path[0] = 0;
}

void kz_clean() {
    KZ_ResetSound();
    kz_cleanspritealloc();
    kz_cleanimages();
    kz_rleforget(nullptr);
    // Every record goes, active or not: a hidden sprite is still the table's.
    KZ_InitSprites();
    KZ_ResetBg();
    kz_cleanfonts();
    DisableFullScreen(kz_hwnd);
    SendMessageW(kz_hwnd, WM_CLOSE, 0, 0);
    free(KZ_Path);
    KZ_Path = nullptr;
}

// ---- the frame loop ------------------------------------------------------------

void KZ_SetFrameRate(uint16_t rate) {
    kz_destFPS = rate;
    kz_FPSms = rate ? 1000 / rate : 0;
}

void KZ_Refresh() {
    const uint32_t n = ++frames;
    const KZ_FrameTap::Start start = tap ? tap->start(n) : KZ_FrameTap::Start::Go;
    if (start == KZ_FrameTap::Start::Stop) leave_game();
    if (!initialized) {
        initialized = 1;
        next = GetTickCount() + 32;
        kz_fps_first = 1;
        kz_refresh = 1;
        kz_whenrefresh();
    } else if (kz_refresh) {
        kz_whenrefresh();
    }
    // The frame's sound is made with its picture, whether the picture changed or not.
    KZ_MixFrame();

    uint32_t t = GetTickCount();
    MSG msg;
    painted = false;
    if (start == KZ_FrameTap::Start::CloseBeforePaint) PostMessageW(kz_hwnd, WM_CLOSE, 0, 0);
    for (;;) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        t = GetTickCount();
        if (int32_t(t) < int32_t(next)) {
            // Sleep until the deadline rather than spin; a message cuts the
            // sleep short.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, next - t, QS_ALLINPUT);
            continue;
        }
        if (start == KZ_FrameTap::Start::CloseAfterPaint && IsWindow(kz_hwnd)) {
            SendMessageW(kz_hwnd, WM_CLOSE, 0, 0);
            continue;
        }
        next = t + uint32_t(kz_FPSms);
        if (kz_showfps) KZ_DebugText(0, 0, "%d  ", kz_FPS);
        InvalidateRect(kz_hwnd, nullptr, TRUE);
        break;
    }

    // A stylus drawn off the screen counts as lifted.
    if (stylusx < 0) {
        stylusx = 0;
        stylusheld = 0;
    } else if (stylusx > KZ_SCREEN_W - 1) {
        stylusx = KZ_SCREEN_W - 1;
        stylusheld = 0;
    }
    if (stylusy < 0) {
        stylusy = 0;
        stylusheld = 0;
    } else if (stylusy > KZ_SCREEN_H - 1) {
        stylusy = KZ_SCREEN_H - 1;
        stylusheld = 0;
    }
    uint32_t dt = t - fps_yet;
    fps_yet = t;
    const bool closing = kz_hwnd && !IsWindow(kz_hwnd);
    KZ_FrameInput in;
    kz_gatherinput(in);
    if (tap) {
        if (closing) tap->closed(n, painted ? KZ_CloseKind::AfterPaint : KZ_CloseKind::BeforePaint);
        in.x = stylusx;
        in.y = stylusy;
        in.held = stylusheld ? 1 : 0;
        in.keys = uint8_t((PadInfo.up ? KZ_TAPKEY_UP : 0) | (PadInfo.down ? KZ_TAPKEY_DOWN : 0) |
                          (PadInfo.left ? KZ_TAPKEY_LEFT : 0) | (PadInfo.right ? KZ_TAPKEY_RIGHT : 0) |
                          (PadInfo.action ? KZ_TAPKEY_ACTION : 0));
        in.step = dt;
        tap->input(n, in);
        stylusx = in.x;
        stylusy = in.y;
        stylusheld = in.held;
        PadInfo.up = (in.keys & KZ_TAPKEY_UP) != 0;
        PadInfo.down = (in.keys & KZ_TAPKEY_DOWN) != 0;
        PadInfo.left = (in.keys & KZ_TAPKEY_LEFT) != 0;
        PadInfo.right = (in.keys & KZ_TAPKEY_RIGHT) != 0;
        PadInfo.action = (in.keys & KZ_TAPKEY_ACTION) != 0;
        dt = in.step;
    }
    kz_usegameinput(in);
    kz_fpscnt[kz_nfps] = (dt ? 8000u / dt : 0u) + 4u;
    kz_nfps++;
    for (int i = 0; i < 16; i++)
        if (kz_timeron[i]) KZ_Timer[i] += dt;
    if ((kz_nfps & 31) == 0) {
        uint32_t sum = 0;
        for (uint32_t sample : kz_fpscnt) sum += sample;
        kz_FPS = int32_t(sum >> 9);
        if (kz_fps_first) {
            kz_FPS *= 2;
            kz_fps_first = 0;
        }
        kz_nfps &= 63;
    }

    KZ_UpdateInput();
    kz_refresh = 1;

    if (closing) leave_game();
}

// ---- the window ------------------------------------------------------------------

void drawBuffer(HWND window) {
    painted = true;
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    HDC memory = CreateCompatibleDC(dc);
    SetBitmapBits(hbitmap, sizeof kz_buffer, kz_buffer);
    SelectObject(memory, hbitmap);
    BitBlt(dc, 0, 0, KZ_SCREEN_W, KZ_SCREEN_H, memory, 0, 0, SRCCOPY);
    DeleteDC(memory);
    EndPaint(window, &ps);
}

LRESULT MainProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE:
        InitFullScreen();
        EnableFullScreen(window);
        return 0;
    case WM_DESTROY:
        DeleteObject(hbitmap);
        hbitmap = nullptr;
        PostQuitMessage(0);
        return 0;
    case WM_PAINT:
        drawBuffer(window);
        return 0;
    case WM_ERASEBKGND:
        return -1;
    case WM_KEYDOWN:
        kz_rawkey(int(wparam), true);
        switch (wparam) {
        case VK_RETURN: PadInfo.action = 1; break;
        case VK_LEFT: PadInfo.left = 1; break;
        case VK_UP: PadInfo.up = 1; break;
        case VK_RIGHT: PadInfo.right = 1; break;
        case VK_DOWN: PadInfo.down = 1; break;
        default: break;
        }
        return 0;
    case WM_KEYUP:
        kz_rawkey(int(wparam), false);
        // The action key is cleared by the input update, not here.
        switch (wparam) {
        case VK_LEFT: PadInfo.left = 0; break;
        case VK_UP: PadInfo.up = 0; break;
        case VK_RIGHT: PadInfo.right = 0; break;
        case VK_DOWN: PadInfo.down = 0; break;
        default: break;
        }
        return 0;
    case WM_LBUTTONDOWN:
        stylusheld = 1;
        [[fallthrough]];
    case WM_MOUSEMOVE:
        stylusx = int16_t(LOWORD(uintptr_t(lparam)));
        stylusy = int16_t(HIWORD(uintptr_t(lparam)));
        return 0;
    case WM_LBUTTONUP:
        stylusheld = 0;
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}
