// Any bytes given to the replay reader: as a replay file when they begin as
// one (0x89 'Z'); as the saved values of a file of version 3 after 0x89 'S'
// (the rest of the file well formed); else as a replay's unpacked input after
// three bytes that give its number of frames, packed into a file here so that
// the fuzzer reaches the records behind zlib. A file is refused with a reason
// of one line, or read into a replay that stays within its limits, whose
// input holds exactly its frames, writes back to a file that reads the same,
// and whose frames, recorded again, give the same bytes (one form for each
// input). Every shorter cut of a file read is refused.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kz_types.h"
#include "program/replay.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool read(const uint8_t* data, size_t size, zp::Replay& out) {
    std::string why;
    const bool ok = zp::read_replay(data, size, out, why);
    check(ok == why.empty());
    check(why.find('\n') == std::string::npos);
    return ok;
}

void check_replay(const zp::Replay& r, const std::vector<uint8_t>& file) {
    check(r.head.frames >= 1 && r.head.frames <= zp::REPLAY_MAX_FRAMES);
    check(r.input.size() <= zp::REPLAY_MAX_INPUT &&
          (r.head.version != zp::REPLAY_VERSION_ORIGINAL || r.input.size() <= size_t(r.head.frames) * 17));
    check(r.saved.size() <= 64 && (r.head.version == zp::REPLAY_VERSION_SAVED) == !r.saved.empty());
    std::vector<uint8_t> again;
    std::string why;
    check(zp::write_replay(r, again, why));
    zp::Replay back;
    check(read(again.data(), again.size(), back));
    check(back.input == r.input && back.outcome == r.outcome && back.head.frames == r.head.frames &&
          back.head.score == r.head.score && back.head.program == r.head.program && back.saved == r.saved &&
          back.head.version == r.head.version);
    // Frame by frame, recorded again (a bounded number of them).
    if (r.head.frames <= 200000) {
        zp::InputCursor cursor(&r.input);
        zp::InputStream stream;
        for (uint32_t i = 0; i < r.head.frames; i++) {
            const KZ_FrameInput in = cursor.next();
            check(in.x >= 0 && in.x < KZ_SCREEN_W && in.y >= 0 && in.y < KZ_SCREEN_H);
            check(in.held <= 1 && in.keys <= KZ_TAPKEY_ALL);
            stream.add(in);
        }
        check(stream.bytes() == r.input);
    }
    for (const size_t n : {file.size() - 1, file.size() / 2}) {
        const std::vector<uint8_t> cut(file.begin(), file.begin() + ptrdiff_t(n));
        zp::Replay part;
        check(!read(cut.data(), cut.size(), part));
    }
}

}  // namespace

// Where the saved values start in a file whose names are "zariz", "1.0.0",
// "1.0.0", and how many bytes one number under a one-letter key takes there.
constexpr size_t AT_SAVED = 48, ONE_SAVED = 12;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file;
    if (size >= 2 && data[0] == 0x89 && data[1] == 'S') {
        zp::Replay r;
        r.head = {"zariz", "1.0.0", "1.0.0", 1, 40, 1, zp::ReplayEnd::Stopped, false, 0};
        r.saved["a"] = zp::SavedValue{};
        r.input = {0x00};
        std::string why;
        check(zp::write_replay(r, file, why));
        file.erase(file.begin() + AT_SAVED, file.begin() + AT_SAVED + ONE_SAVED);
        file.insert(file.begin() + AT_SAVED, data + 2, data + size);
    } else if (size < 2 || data[0] != 0x89 || data[1] != 'Z') {
        if (size < 3) return 0;
        zp::Replay r;
        r.head = {"zariz", "1.0.0", "1.0.0", 1, 40, uint32_t(data[0] | data[1] << 8 | data[2] << 16),
                  zp::ReplayEnd::Stopped, true, 7};
        r.input.assign(data + 3, data + size);
        std::string why;
        if (!zp::write_replay(r, file, why)) {
            check(!why.empty());
            return 0;
        }
    } else {
        file.assign(data, data + size);
    }
    zp::Replay r;
    if (read(file.data(), file.size(), r)) check_replay(r, file);
    return 0;
}
