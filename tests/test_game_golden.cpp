// The whole program's result, pinned: the picture shown last and the score
// after `zariz --headless --demo --seed 1 --frames 3000`, run here the way the
// process entry runs it. Any change to a drawing or a rule of the game moves
// one of them. When such a change is meant, run that command with --hash and
// take the new values from it and from this test's message.
#include <gtest/gtest.h>

#include <cinttypes>

#include "game.h"
#include "game_hooks.h"
#include "support/harness.h"

namespace {

constexpr uint64_t kLastPictureHash = 0xd558e42e3fde6eaau;  // what --hash prints
constexpr int32_t kFinalScore = 784;

TEST(Golden, DemoRunOfThreeThousandFramesWithSeedOne) {
    engine_reset();
    game::reset();
    zp::headless_reset(0);
    zp::set_frame_limit(3000);
    zp::set_seed(1);
    game::demo = true;
    WinMain(test_instance(), nullptr, nullptr, 0);
    game::demo = false;

    ASSERT_NE(zp::last_picture(), nullptr);
    const uint64_t hash = zp::picture_hash(zp::last_picture());
    char shown[17];
    snprintf(shown, sizeof shown, "%016" PRIx64, hash);
    EXPECT_EQ(hash, kLastPictureHash) << "last picture's hash is " << shown;
    EXPECT_EQ(game::score, kFinalScore);
    EXPECT_EQ(zp::headless_paints(), 3000u);
}

}  // namespace
