// A small brick-breaker: a paddle, a ball and six rows of bricks.
//
// The paddle follows the mouse as it hovers (no button needed), the arrow
// keys or A and D, and a gamepad's d-pad or stick. Click, Return, Up, W or the
// pad's A button launches the ball. The bricks and the ball are images made
// in code with KZ_MakeImage (rounded corners and a soft edge, left
// transparent); the field and the paddle are shapes drawn under everything
// (kz_doframe), the bar at the top and the message box shapes drawn between
// the sprites and the texts (the layer hook). Score, lives and messages are texts, centred
// with KZ_TextSize. The best score stays in the game's saved values (a
// replay carries them as its run began) and is shown in the window's title.
//
// Until the first key, click, pointer motion or pad input, the paddle plays by
// itself (a demo), so a headless run draws the same picture every time: all
// chance comes from kz_rand.
#include <cstdio>
#include <vector>

#include "ZAriz.h"
#include "kz_game.h"
#include "kz_gfx.h"
#include "kz_main.h"
#include "kz_sound.h"

// The game's name (its saved values' folder, --version), version and window
// title come from its build: zariz_add_game(example_brick ... NAME brick
// TITLE Brick VERSION 1.0) in cmake/examples.cmake.

constexpr int COLS = 8, ROWS = 6, BW = 28, BH = 12, TOP = 40;  // the wall of bricks
constexpr int BAR = 18;                                        // the bar at the top
constexpr int PY = 296, PH = 6;                                // the paddle's top and height
constexpr int R = 4;                                           // the ball's radius
constexpr int TEXT = 0, OVERLAY = 1;                           // layers
constexpr int BALL = 100;                                      // the ball's sprite

enum State { SERVE, PLAY, WON, LOST };

struct Game {
    State state = SERVE;
    int score = 0, lives = 3, level = 1, left = 0;
    int64_t best = 0;
    int px = 120, pw = 44;        // the paddle's centre and width
    int32_t bx = 0, by = 0;       // the ball's centre, 1/256 pixel
    int32_t vx = 0, vy = 0;       // its motion a frame, 1/256 pixel
    int wait = 0;                 // frames in this state
    bool human = false;           // input has come: the demo is over
    int aim = 0;                  // the demo's offset under the ball
    int lastx = -1;               // the pointer's last position
    int flash = 0;                // frames of the flash a lost ball leaves
    int boxw = 0;                 // the message's width
} g;

// A replay keeps the score (--verify compares it), and its window seeks by
// running the game again from these values.
static const zp::ProgramHooks hooks(
    [] { zp::set_replay_hooks("brick", [] { return int64_t(g.score); }, [] { g = Game{}; }); }, nullptr, nullptr);

int snd_paddle = -1, snd_brick = -1, snd_lost = -1, snd_won = -1;

// A note made in code: a square wave sliding from hz0 to hz1 over ms, fading.
int make_note(int hz0, int hz1, int ms) {
    constexpr int RATE = 22050;
    const int n = RATE * ms / 1000;
    std::vector<int16_t> s(static_cast<size_t>(n));
    int phase = 0;
    for (int i = 0; i < n; i++) {
        phase += hz0 + (hz1 - hz0) * i / n;
        s[size_t(i)] = int16_t((phase * 2 / RATE) % 2 ? 7000 * (n - i) / n : -7000 * (n - i) / n);
    }
    return KZ_LoadSoundSamples(s.data(), size_t(n), 1, RATE);
}

void play(int sound, int x) {
    if (sound >= 0) KZ_PlaySound(sound, -1, 20, (x - KZ_SCREEN_W / 2) * 16 / (KZ_SCREEN_W / 2), 0);
}

uint16_t rgb(int r, int g, int b) { return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3); }

// One image, six frames: a brick of each row's colour, lighter on top, darker
// below, its corners transparent (the key colour).
KZ_Image* make_bricks() {
    static const int colors[ROWS][3] = {{232, 64, 64}, {240, 144, 48}, {232, 216, 64},
                                        {96, 200, 80}, {64, 184, 216}, {112, 112, 232}};
    std::vector<uint16_t> px(BW * BH * ROWS);
    for (int f = 0; f < ROWS; f++)
        for (int y = 0; y < BH; y++)
            for (int x = 0; x < BW; x++) {
                const int* c = colors[f];
                const int shade = y < 2 ? 48 : y >= BH - 2 ? -56 : x < 2 ? 24 : 0;
                auto ch = [&](int v) { return v + shade < 0 ? 0 : v + shade > 255 ? 255 : v + shade; };
                const bool corner = (x == 0 || x == BW - 1) && (y == 0 || y == BH - 1);
                px[size_t((f * BH + y) * BW + x)] = corner ? 0xF81F : rgb(ch(c[0]), ch(c[1]), ch(c[2]));
            }
    KZ_Image* image = nullptr;
    return KZ_MakeImage(&image, px.data(), KZ_PIXELS_RGB565, BW, BH * ROWS, 2, 0xF81F) == KZ_GFX_OK ? image
                                                                                               : nullptr;
}

// A white ball with a soft edge and a shine, from RGBA pixels (depth 3).
KZ_Image* make_ball() {
    constexpr int D = 2 * R;
    uint8_t px[D * D * 4];
    for (int y = 0; y < D; y++)
        for (int x = 0; x < D; x++) {
            const int dx = 2 * x - D + 1, dy = 2 * y - D + 1, d2 = dx * dx + dy * dy;
            const bool shine = (2 * x - 3) * (2 * x - 3) + (2 * y - 3) * (2 * y - 3) <= 4;
            uint8_t* p = px + (y * D + x) * 4;
            p[0] = 255, p[1] = shine ? 255 : 236, p[2] = shine ? 255 : 200;
            p[3] = uint8_t(d2 <= (D - 2) * (D - 2) ? 255 : d2 <= D * D ? 120 : 0);
        }
    KZ_Image* image = nullptr;
    return KZ_MakeImage(&image, px, KZ_PIXELS_RGBA8888, D, D, 3, -1) == KZ_GFX_OK ? image : nullptr;
}

// Texts: at x (left edge), centred (x < 0), or ending at -x - 1 (right edge).
void text(int slot, int x, int y, const char* s, uint16_t color, uint8_t font) {
    int16_t w = 0, h = 0;
    if (KZ_TextSize(font, s, 0, 1, 0, &w, &h) != KZ_GFX_OK) return;
    if (x == -1) x = (KZ_SCREEN_W - w) / 2;
    else if (x < 0) x = -x - 1 - w;
    KZ_CreateTextEx(TEXT, uint8_t(slot), int16_t(x), int16_t(y), KZ_SCREEN_W - 1, KZ_SCREEN_H - 1, s, color,
                    font, 32, 1, 0, 0, 255);
}

void show_status() {
    char s[48];
    std::snprintf(s, sizeof s, "SCORE %d", g.score);
    text(0, 4, 5, s, 0xFFFF, 2);
    std::snprintf(s, sizeof s, "LEVEL %d", g.level);
    text(1, -1, 5, s, 0xFFE0, 2);
    std::snprintf(s, sizeof s, "LIVES %d", g.lives);
    text(2, -(KZ_SCREEN_W - 4) - 1, 5, s, 0xFFFF, 2);
}

// The best score, in the window's title.
void show_best(const char* note) {
    char s[64];
    std::snprintf(s, sizeof s, "Brick - best %lld%s", static_cast<long long>(g.best), note);
    KZ_SetWindowTitle(s);
}

// The message in the middle (two lines; "" clears them).
void message(const char* big, const char* small) {
    int16_t w1 = 0, w2 = 0, h = 0;
    KZ_TextSize(4, big, 0, 1, 0, &w1, &h);
    KZ_TextSize(1, small, 0, 1, 0, &w2, &h);
    g.boxw = w1 > w2 ? w1 : w2;
    KZ_ClearText(3);
    KZ_ClearText(4);
    if (*big) text(3, -1, 200, big, 0xFFFF, 4);
    if (*small) text(4, -1, 200 + (*big ? KZ_FontHeight(4) + 8 : 22), small, 0xC618, 1);
}

void new_wall() {
    g.left = 0;
    for (int r = 0; r < ROWS; r++)
        for (int c = 0; c < COLS; c++) {
            KZ_Sprite* s = kz_sprites[r * COLS + c];
            s->active = 1;
            s->frame = uint16_t(r);
            g.left++;
        }
}

void serve() {
    g.state = SERVE;
    g.wait = 0;
    message("", g.human ? "CLICK OR PRESS ENTER" : "DEMO - MOVE THE MOUSE OR PRESS A KEY");
}

void new_game() {
    g.score = 0, g.lives = 3, g.level = 1;
    new_wall();
    show_status();
    serve();
}

void end_game(State state) {
    g.state = state;
    g.wait = 0;
    if (g.score > g.best) {
        g.best = g.score;
        KZ_SaveSetNumber("best", g.best);
        show_best(" (new)");
    }
    message(state == WON ? "YOU WIN" : "GAME OVER", "CLICK OR PRESS ENTER");
    play(state == WON ? snd_won : snd_lost, 120);
}

// Sets the ball's motion at angle a (512 a turn, 128 up) at this level's speed.
void launch(int a) {
    const int speed = 640 + 64 * g.level;
    g.vx = KZ_SIN[(a + 128) & 511] * speed / 256;
    g.vy = -KZ_SIN[a & 511] * speed / 256;
}

// The field: a dark blue backdrop with faint lines, then the paddle.
void draw_field() {
    for (int y = BAR; y < KZ_SCREEN_H; y += 16) KZ_DrawLine(0, int16_t(y), 239, int16_t(y), 0x2128, 16, 0);
    if (g.flash > 0) KZ_FillRect(0, 300, 239, 319, 0xF800, g.flash, 0);  // a ball lost
    const int x1 = g.px - g.pw / 2, x2 = g.px + g.pw / 2;
    KZ_FillRect(int16_t(x1 + 2), PY + PH + 2, int16_t(x2 + 2), PY + PH + 4, 0x0000, 12, 0);  // shadow
    KZ_FillCircle(int16_t(x1 + PH / 2), PY + PH / 2, PH / 2, 0x4A7F, 32, 0);
    KZ_FillCircle(int16_t(x2 - PH / 2), PY + PH / 2, PH / 2, 0x4A7F, 32, 0);
    KZ_FillRect(int16_t(x1 + PH / 2), PY, int16_t(x2 - PH / 2), PY + PH, 0x4A7F, 32, 0);
    KZ_DrawLine(int16_t(x1 + PH / 2), PY + 1, int16_t(x2 - PH / 2), PY + 1, 0xC69F, 24, 0);
}

// Over the sprites, under the texts: the bar, and a box behind a message.
void draw_overlay() {
    KZ_FillRect(0, 0, 239, BAR - 1, 0x0000, 20, 0);
    KZ_DrawLine(0, BAR, 239, BAR, 0x8410, 32, 0);
    if (g.state == WON || g.state == LOST) {
        const int16_t x1 = int16_t(KZ_SCREEN_W / 2 - g.boxw / 2 - 16), x2 = int16_t(KZ_SCREEN_W - 1 - x1);
        KZ_FillRect(x1, 190, x2, 238, 0x0000, 22, 0);
        KZ_DrawRect(x1, 190, x2, 238, g.state == WON ? 0x07E0 : 0xF800, 32, 0);
    }
}

void draw_under(int where) {
    if (where == KZ_FRAME_UNDER) draw_field();
}

void draw_between(uint8_t layer) {
    if (layer == OVERLAY) draw_overlay();
}

// Reads the pointer, the keys and the pads; moves the paddle; says whether
// the player asked for a launch.
bool control() {
    int x = 0, y = 0, dx = 0;
    const bool over = KZ_PointerPosition(&x, &y) == 1;
    const bool moved = over && x != g.lastx && g.lastx >= 0;
    if (over) g.lastx = x;
    const bool l = (KZ_KeyState(KZ_KEY_A) & KZ_HELD) || Pad.held.left;
    const bool r = (KZ_KeyState(KZ_KEY_D) & KZ_HELD) || Pad.held.right;
    dx = (r ? 5 : 0) - (l ? 5 : 0);
    for (int p = 0; p < KZ_GAMEPADS; p++) {  // a stick short of Pad's half way moves slower
        int v = 0;
        if (KZ_GamepadConnected(p) == 1 && KZ_GamepadAxisValue(p, KZ_AXIS_LEFTX, &v) == KZ_OK && !dx &&
            (v > 4000 || v < -4000))
            dx = v * 5 / 32768;
    }
    const bool go = Stylus.pressed || Pad.pressed.action || (KZ_KeyState(KZ_KEY_UP) & KZ_PRESSED) ||
                    (KZ_KeyState(KZ_KEY_W) & KZ_PRESSED);
    if (moved || dx || go || Stylus.held) g.human = true;
    if (!g.human) {  // the demo: keep under the ball, a little off centre
        const int want = (g.state == PLAY ? g.bx >> 8 : 120) + g.aim;
        dx = want > g.px + 4 ? 4 : want < g.px - 4 ? -4 : want - g.px;
    }
    if (Stylus.held) g.px = Stylus.x;  // a finger on a touch screen, or a drag
    else if (moved) g.px = x;
    else g.px += dx;
    g.px = g.px < g.pw / 2 ? g.pw / 2 : g.px > KZ_SCREEN_W - 1 - g.pw / 2 ? KZ_SCREEN_W - 1 - g.pw / 2 : g.px;
    return go;
}

// The brick the ball at (x, y) overlaps, or -1.
int brick_at(int x, int y) {
    for (int i = 0; i < ROWS * COLS; i++) {
        const KZ_Sprite* s = kz_sprites[i];
        if (!s->active) continue;
        const int bx = (i % COLS) * (BW + 2) + 1, by = TOP + (i / COLS) * (BH + 2);
        if (x + R > bx && x - R < bx + BW && y + R > by && y - R < by + BH) return i;
    }
    return -1;
}

// One quarter of the ball's motion in a frame: walls, paddle, bricks.
void step() {
    g.bx += g.vx / 4;
    g.by += g.vy / 4;
    const int x = g.bx >> 8, y = g.by >> 8;
    if (x < R && g.vx < 0) g.vx = -g.vx;
    if (x > KZ_SCREEN_W - 1 - R && g.vx > 0) g.vx = -g.vx;
    if (y < BAR + 1 + R && g.vy < 0) g.vy = -g.vy;
    if (g.vy > 0 && y + R >= PY && y + R <= PY + PH && x >= g.px - g.pw / 2 - R && x <= g.px + g.pw / 2 + R) {
        launch(128 - (x - g.px) * 100 / (g.pw / 2 + R));  // the further out, the flatter
        g.aim = kz_rand() % 31 - 15;
        play(snd_paddle, x);
    }
    const int i = brick_at(x, y);
    if (i >= 0) {
        const int bx = (i % COLS) * (BW + 2) + 1 + BW / 2, by = TOP + (i / COLS) * (BH + 2) + BH / 2;
        const int ox = BW / 2 + R - (x > bx ? x - bx : bx - x), oy = BH / 2 + R - (y > by ? y - by : by - y);
        if (ox < oy) g.vx = x < bx ? -(g.vx < 0 ? -g.vx : g.vx) : (g.vx < 0 ? -g.vx : g.vx);
        else g.vy = y < by ? -(g.vy < 0 ? -g.vy : g.vy) : (g.vy < 0 ? -g.vy : g.vy);
        kz_sprites[i]->active = 0;
        g.score += (ROWS - i / COLS) * 10;
        g.left--;
        show_status();
        play(snd_brick, x);
    }
}

namespace game {
int main() {
    KZ_Init();
    kz_showfps = 0;
    kz_bgcolor = 0x0865;
    KZ_Image* bricks = make_bricks();
    KZ_Image* ball = make_ball();
    if (!bricks || !ball) {
        std::fprintf(stderr, "brick: the pictures could not be made\n");
        return 1;
    }
    for (int i = 0; i < ROWS * COLS; i++) {
        KZ_CreateSprite(uint16_t(i), bricks, BW, BH, int16_t((i % COLS) * (BW + 2) + 1 + BW / 2),
                        int16_t(TOP + (i / COLS) * (BH + 2) + BH / 2));
        kz_sprites[i]->prio = 10;
    }
    KZ_CreateSprite(BALL, ball, 2 * R, 2 * R, 120, 160);
    kz_sprites[BALL]->prio = 9;
    // The field lies under everything; the bar and the box lie between the
    // sprites and the texts, after an empty text layer of priority 1.
    KZ_LoadTextBg(OVERLAY);
    KZ_LoadTextBg(TEXT);
    kz_doframe = draw_under;
    kz_dovecto = draw_between;
    snd_paddle = make_note(440, 520, 70);
    snd_brick = make_note(880, 1320, 60);
    snd_lost = make_note(330, 110, 500);
    snd_won = make_note(523, 1046, 600);
    if (KZ_SaveGetNumber("best", &g.best) == KZ_OK) show_best("");
    new_game();

    for (;;) {
        const bool go = control();
        g.wait++;
        if (g.flash > 0) g.flash--;
        if (g.state == SERVE) {
            g.bx = g.px << 8, g.by = (PY - R - 1) << 8;
            if (go || (!g.human && g.wait == 20)) {
                launch(128 + kz_rand() % 81 - 40);
                g.aim = kz_rand() % 31 - 15;
                g.state = PLAY;
                message("", "");
            }
        } else if (g.state == PLAY) {
            for (int k = 0; k < 4 && g.state == PLAY; k++) {
                step();
                if (g.left == 0) {
                    g.score += 100 * g.lives;
                    show_status();
                    end_game(WON);
                } else if (g.by >> 8 > KZ_SCREEN_H + R) {
                    g.lives--;
                    g.flash = 16;
                    show_status();
                    if (g.lives == 0) end_game(LOST);
                    else play(snd_lost, g.bx >> 8), serve();
                }
            }
        } else if (go || (!g.human && g.wait == 120)) {
            if (g.state == WON) {  // the next wall, faster
                g.level++;
                new_wall();
                show_status();
                serve();
            } else {
                new_game();
            }
        }
        kz_sprites[BALL]->active = g.state == SERVE || g.state == PLAY;
        kz_sprites[BALL]->x = int16_t(g.bx >> 8);
        kz_sprites[BALL]->y = int16_t(g.by >> 8);
        KZ_Refresh();
    }
}
}  // namespace game
