#include "support/harness.h"

void engine_reset() {
    kz_reset();
    // Most tests draw without starting the engine: give them the window
    // KZ_Init would.
    KZ_SetWindowLimits(0, 0, 0, KZ_SCREEN_W - 1, KZ_SCREEN_H - 1);
}

std::function<int()> scripted_game_body;

int run_game(std::function<int()> body, uint32_t start_ms) {
    engine_reset();
    zp::headless_reset(start_ms);
    scripted_game_body = std::move(body);
    int result = WinMain(test_instance(), nullptr, nullptr, 0);
    scripted_game_body = nullptr;
    return result;
}

HINSTANCE test_instance() {
    static int token;
    return reinterpret_cast<HINSTANCE>(&token);
}
