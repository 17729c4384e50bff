// SPDX-License-Identifier: MIT
// journal.cpp: the journal of play - its format, the recorder and the replay (docs/JOURNAL.md).
#include "game/journal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// ---------------------------------------------------------------- the format

// The header: the magic, the version (16 bits), the system that wrote it, a zero byte. The
// magic's first byte has the high bit set and it holds CR LF, LF and ^Z, so that a transfer
// in text mode or through 7 bits spoils it visibly.
const unsigned char journalMagic[8] = {0x89, 'S', 'S', 'J', '\r', '\n', 0x1A, '\n'};
const size_t headerSize = 12;

#ifdef _WIN32
const unsigned char thisSystem = 2;
#else
const unsigned char thisSystem = 1;
#endif

// Record tags. A tag from 0x80 to 0xBF is a whole update of its own (see below).
enum {
    TAG_START = 0x01,   // a start-up
    TAG_UPDATE = 0x02,  // an update in full
    TAG_CHECK = 0x03,   // the state's digest, low 32 bits, after the update before it
    TAG_END = 0x04,     // the update count and the final digest; nothing follows
    TAG_PLAIN = 0x80,   // 0x80 | elapsed (0..63): no key changed, one tick read as foreseen
};
const unsigned plainElapsedLimit = 64;

// START's flag bits.
enum { START_FULL_SCREEN = 1, START_SCORE_READ = 2 };

// What one update or start-up may hold: the rules read one tick count per update and one per
// start-up; more than this is a damaged journal.
const unsigned maxTicks = 16;

// The files this game reads as journals are at most this big (about 40 hours of play).
const long maxJournalBytes = 256L * 1024 * 1024;

// One decoded record.
struct Record {
    int tag;                    // TAG_START .. TAG_END, TAG_UPDATE also for the plain form
    int fullScreen;             // START: the window's mode
    bool scoreRead;             // START: the score file was read
    int score;                  // START: what the game had read from it
    DWORD elapsed;              // UPDATE: the elapsed time handed to updateFrame
    unsigned tickCount;         // START, UPDATE: tick counts read
    DWORD ticks[maxTicks];      // their values
    unsigned changeCount;       // UPDATE: key table entries changed
    unsigned char keys[256];    // their keys, ascending
    unsigned char states[256];  // their new states, 0 or 1
    uint32_t check;             // CHECK: the digest's low 32 bits
    uint32_t updates;           // END: updates in the journal
    uint64_t digest;            // END: the final digest
};

// ---------------------------------------------------------------- the digest

// FNV-1a over bytes, fed values in little-endian order.
class Digest {
public:
    void byte(unsigned char b)
    {
        value ^= b;
        value *= 0x100000001B3ull;
    }
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) byte(static_cast<unsigned char>(v >> (8 * i)));
    }
    void i32(int v) { u32(static_cast<uint32_t>(v)); }
    void flag(bool v) { byte(v ? 1 : 0); }
    // A float by its bits: equal values with equal bits, so the digest tells any difference.
    void f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void vec(const Vec3& v)
    {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    uint64_t value = 0xCBF29CE484222325ull;
};

// ---------------------------------------------------------------- encoding

// Appends a varint: 7 bits a byte, the lowest first, the high bit saying that more follow.
void putVarint(std::string& out, uint32_t v)
{
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

// Appends four bytes, the lowest first.
void putU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A tick count's distance from the one foreseen, modulo 2^32, as a small unsigned number.
uint32_t zigzag(uint32_t difference)
{
    const int32_t d = static_cast<int32_t>(difference);
    return (static_cast<uint32_t>(d) << 1) ^ static_cast<uint32_t>(d >> 31);
}

// The distance back from its small unsigned form.
uint32_t unzigzag(uint32_t z)
{
    return (z >> 1) ^ (0u - (z & 1u));
}

// ---------------------------------------------------------------- decoding

// Reads records off a journal's bytes and checks each one against the state the records
// before it built: the key table (a change must change something, keys ascending) and the
// tick count foreseen.
class Decoder {
public:
    Decoder(const std::vector<unsigned char>* bytes) : data(bytes) {}

    enum Step { GOT, END_OF_DATA, CUT, DAMAGED };

    // The next record; END_OF_DATA only after TAG_END, CUT when the bytes end inside a record
    // or before the end record, DAMAGED otherwise (`where` names the offset).
    Step next(Record* r)
    {
        const size_t start = pos;
        if (ended) {
            if (pos == data->size()) return END_OF_DATA;
            return damaged(pos);
        }
        if (pos == data->size()) return CUT;
        const int tag = (*data)[pos++];
        Step s = GOT;
        if (tag >= TAG_PLAIN && tag < TAG_PLAIN + static_cast<int>(plainElapsedLimit)) {
            if (!sawStart) return damaged(start);
            r->tag = TAG_UPDATE;
            r->elapsed = static_cast<DWORD>(tag - TAG_PLAIN);
            r->changeCount = 0;
            r->tickCount = 1;
            r->ticks[0] = tick + r->elapsed;
            tick = r->ticks[0];
            ++updates;
            return GOT;
        }
        r->tag = tag;
        switch (tag) {
        case TAG_START: s = readStart(r); break;
        case TAG_UPDATE: s = sawStart ? readUpdate(r) : DAMAGED; break;
        case TAG_CHECK: s = updates > 0 ? readU32(&r->check) : DAMAGED; break;
        case TAG_END: s = readEnd(r); break;
        default: s = DAMAGED; break;
        }
        if (s == DAMAGED) return damaged(start);
        if (s == CUT) pos = start;
        return s;
    }

    size_t where = 0;      // the offset of the damage
    uint32_t updates = 0;  // updates read so far

private:
    Step damaged(size_t at)
    {
        where = at;
        return DAMAGED;
    }

    Step readByte(unsigned* v)
    {
        if (pos >= data->size()) return CUT;
        *v = (*data)[pos++];
        return GOT;
    }

    Step readU32(uint32_t* v)
    {
        if (data->size() - pos < 4) return CUT;
        *v = 0;
        for (int i = 0; i < 4; ++i) *v |= static_cast<uint32_t>((*data)[pos++]) << (8 * i);
        return GOT;
    }

    // At most five bytes, the last of them below 0x10: a value of 32 bits, written shortest.
    Step readVarint(uint32_t* v)
    {
        *v = 0;
        for (int i = 0; i < 5; ++i) {
            unsigned b;
            if (readByte(&b) != GOT) return CUT;
            if (i == 4 && b > 0x0F) return DAMAGED;
            if (i > 0 && b == 0) return DAMAGED;  // not the shortest form
            *v |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) return GOT;
        }
        return DAMAGED;
    }

    Step readStart(Record* r)
    {
        unsigned flags;
        uint32_t count;
        Step s = readByte(&flags);
        if (s != GOT) return s;
        if ((flags & ~3u) != 0) return DAMAGED;
        s = readVarint(&count);
        if (s != GOT) return s;
        if (count > maxTicks) return DAMAGED;
        r->fullScreen = (flags & START_FULL_SCREEN) ? 1 : 0;
        r->scoreRead = (flags & START_SCORE_READ) != 0;
        r->tickCount = count;
        for (unsigned i = 0; i < count; ++i) {
            uint32_t t;
            s = readU32(&t);
            if (s != GOT) return s;
            r->ticks[i] = t;
        }
        r->score = 0;
        if (r->scoreRead) {
            uint32_t v;
            s = readU32(&v);
            if (s != GOT) return s;
            r->score = static_cast<int>(v);
        }
        // A new window starts with every key up; the tick count goes on from the last read.
        if (count > 0) tick = r->ticks[count - 1];
        std::memset(keys, 0, sizeof keys);
        sawStart = true;
        return GOT;
    }

    Step readUpdate(Record* r)
    {
        uint32_t elapsed, count, changes;
        Step s = readVarint(&elapsed);
        if (s != GOT) return s;
        s = readVarint(&count);
        if (s != GOT) return s;
        if (count > maxTicks) return DAMAGED;
        r->elapsed = elapsed;
        r->tickCount = count;
        DWORD foreseen = tick + elapsed;
        for (unsigned i = 0; i < count; ++i) {
            uint32_t z;
            s = readVarint(&z);
            if (s != GOT) return s;
            foreseen = foreseen + unzigzag(z);
            r->ticks[i] = foreseen;
        }
        s = readVarint(&changes);
        if (s != GOT) return s;
        if (changes > 256) return DAMAGED;
        r->changeCount = changes;
        int previousKey = -1;
        unsigned char newKeys[256];
        std::memcpy(newKeys, keys, sizeof keys);
        for (unsigned i = 0; i < changes; ++i) {
            unsigned key, state;
            s = readByte(&key);
            if (s != GOT) return s;
            s = readByte(&state);
            if (s != GOT) return s;
            if (static_cast<int>(key) <= previousKey || state > 1 || newKeys[key] == state) {
                return DAMAGED;
            }
            previousKey = static_cast<int>(key);
            newKeys[key] = static_cast<unsigned char>(state);
            r->keys[i] = static_cast<unsigned char>(key);
            r->states[i] = static_cast<unsigned char>(state);
        }
        // The plain form is the only way to write a plain update: the journal has one spelling.
        if (elapsed < plainElapsedLimit && changes == 0 && count == 1 &&
            r->ticks[0] == tick + elapsed) {
            return DAMAGED;
        }
        std::memcpy(keys, newKeys, sizeof keys);
        tick = foreseen;
        ++updates;
        return GOT;
    }

    Step readEnd(Record* r)
    {
        Step s = readVarint(&r->updates);
        if (s != GOT) return s;
        uint32_t low, high;
        s = readU32(&low);
        if (s != GOT) return s;
        s = readU32(&high);
        if (s != GOT) return s;
        if (r->updates != updates) return DAMAGED;
        r->digest = (static_cast<uint64_t>(high) << 32) | low;
        ended = true;
        return GOT;
    }

    const std::vector<unsigned char>* data;
    size_t pos = headerSize;
    bool sawStart = false;
    bool ended = false;
    DWORD tick = 0;                // the last tick count read
    unsigned char keys[256] = {};  // the key table as the records so far left it
};

// ---------------------------------------------------------------- recording

// The journal being written; `file` is null once it is closed or could not be written.
struct Recorder {
    std::FILE* file = nullptr;     // the journal, null when closed or not writable
    std::string path;              // its name, for the messages
    GameHooks game = {};           // the game's own hooks
    int* shellKeys = nullptr;      // the shell's key table, as initGame handed it
    unsigned char keys[256] = {};  // the key table as the journal last wrote it
    DWORD tick = 0;                // the last tick count written
    bool started = false;          // a start-up has been written
    uint32_t updates = 0;          // updates written
    DWORD sinceFlush = 0;          // milliseconds of updates since the last flush
    std::vector<DWORD> ticksRead;  // the tick counts read in the hook that runs
    bool scoreRead = false;        // the score file was read in the start-up that runs
    std::string record;            // the record being put together
};
Recorder recorder;

// Writing stops at the first failure, with a word on the standard error; the game goes on.
void stopRecording(const char* what)
{
    const int error = errno;
    std::fprintf(stderr,
                 "sphere-snake: the journal \"%s\" cannot be %s (%s); the game goes on "
                 "without it\n",
                 recorder.path.c_str(), what, std::strerror(error));
    std::fclose(recorder.file);
    recorder.file = nullptr;
}

// Writes the record put together, flushing the file when asked.
void writeRecord(bool flush)
{
    if (recorder.file == nullptr) return;
    errno = 0;
    if (std::fwrite(recorder.record.data(), 1, recorder.record.size(), recorder.file) !=
        recorder.record.size()) {
        stopRecording("written");
        return;
    }
    if (flush) {
        recorder.sinceFlush = 0;
        if (std::fflush(recorder.file) != 0) stopRecording("written");
    }
}

// The platform's tick count, noted for the record of the hook that runs.
DWORD recordedTickCount()
{
    const DWORD now = GetTickCount();
    recorder.ticksRead.push_back(now);
    return now;
}

// The score file read as usual, and noted.
void recordedLoadScore()
{
    loadHighScore();
    recorder.scoreRead = true;
}

const HostServices recordingServices = {recordedTickCount, recordedLoadScore, nullptr};

// The game's start-up, then its record: the window's mode, the tick counts, the score read.
int recordedInitGame(GameWindow* window, int* keyTable)
{
    recorder.shellKeys = keyTable;
    recorder.ticksRead.clear();
    recorder.scoreRead = false;
    hostServices = recordingServices;
    const int result = recorder.game.initGame(window, keyTable);

    std::string& r = recorder.record;
    r.clear();
    r += static_cast<char>(TAG_START);
    unsigned flags = 0;
    if (window != nullptr && window->fullScreen == 1) flags |= START_FULL_SCREEN;
    if (recorder.scoreRead) flags |= START_SCORE_READ;
    r += static_cast<char>(flags);
    const size_t count =
        recorder.ticksRead.size() < maxTicks ? recorder.ticksRead.size() : maxTicks;
    putVarint(r, static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) putU32(r, recorder.ticksRead[i]);
    if (recorder.scoreRead) putU32(r, static_cast<uint32_t>(highScore));
    if (count > 0) recorder.tick = recorder.ticksRead[count - 1];
    std::memset(recorder.keys, 0, sizeof recorder.keys);
    recorder.started = true;
    writeRecord(true);
    return result;
}

// The key table's changes, the game's update, then its record (and every 16th a check).
void recordedUpdateFrame(DWORD elapsedMs)
{
    // What the rules will read of the key table: held is exactly 1. Ascending by key.
    unsigned char changedKeys[256];
    unsigned char changedStates[256];
    unsigned changes = 0;
    if (recorder.shellKeys != nullptr) {
        for (int key = 0; key < 256; ++key) {
            const unsigned char held = recorder.shellKeys[key] == 1 ? 1 : 0;
            if (held != recorder.keys[key]) {
                changedKeys[changes] = static_cast<unsigned char>(key);
                changedStates[changes] = held;
                ++changes;
                recorder.keys[key] = held;
            }
        }
    }
    recorder.ticksRead.clear();
    recorder.game.updateFrame(elapsedMs);
    if (!recorder.started) return;

    std::string& r = recorder.record;
    r.clear();
    const size_t count =
        recorder.ticksRead.size() < maxTicks ? recorder.ticksRead.size() : maxTicks;
    DWORD foreseen = recorder.tick + elapsedMs;
    if (elapsedMs < plainElapsedLimit && changes == 0 && count == 1 &&
        recorder.ticksRead[0] == foreseen) {
        r += static_cast<char>(TAG_PLAIN | elapsedMs);
    } else {
        r += static_cast<char>(TAG_UPDATE);
        putVarint(r, elapsedMs);
        putVarint(r, static_cast<uint32_t>(count));
        for (size_t i = 0; i < count; ++i) {
            putVarint(r, zigzag(recorder.ticksRead[i] - foreseen));
            foreseen = recorder.ticksRead[i];
        }
        putVarint(r, changes);
        for (unsigned i = 0; i < changes; ++i) {
            r += static_cast<char>(changedKeys[i]);
            r += static_cast<char>(changedStates[i]);
        }
    }
    recorder.tick = count > 0 ? recorder.ticksRead[count - 1] : recorder.tick + elapsedMs;
    ++recorder.updates;
    if (recorder.updates % JOURNAL_CHECK_EVERY == 0) {
        r += static_cast<char>(TAG_CHECK);
        putU32(r, static_cast<uint32_t>(rulesDigest()));
    }
    // Flushed about ten times a second of play, so that a crash loses only the last moments.
    recorder.sinceFlush += elapsedMs;
    writeRecord(recorder.sinceFlush >= 100 || changes > 0);
}

// Drawing and shutdown are the game's alone.
void recordedDrawFrame()
{
    recorder.game.drawFrame();
}

void recordedShutdownGame()
{
    recorder.game.shutdownGame();
}

// ---------------------------------------------------------------- replaying

// The journal being replayed and where the replay stands in it.
struct Replay {
    std::vector<unsigned char> bytes;              // the whole journal
    Decoder decoder{&bytes};                       // where the replay reads in it
    bool open = false;                             // a journal is opened
    GameHooks game = {};                           // the game's own hooks
    void (*newStartUp)(int fullScreen) = nullptr;  // asks the shell for a new window
    int keys[256] = {};                            // the key table the game reads in a replay
    Record record = {};                            // the record read last
    bool haveRecord = false;                       // `record` is read but not yet played
    unsigned served = 0;                           // tick counts of the record served so far
    bool asked = false;                            // a new start-up has been asked of the shell
    bool finished = false;       // the end record, the cut or the damage is reached
    bool cut = false;            // the journal ended before its end record
    bool digestMatched = false;  // the end record's digest was the state's
    bool reachedEnd = false;     // the end record was played
    uint32_t updates = 0;        // updates played
    uint32_t astrayAt = 0;       // the first update that went its own way, 0 if none
    uint64_t realClock = 0;      // milliseconds the real-time replay has run
    uint64_t dueClock = 0;       // milliseconds of the journal played
    DWORD lastTick = 0;          // the tick count served last
    int firstFullScreen = 0;     // the first start-up's mode
};
Replay replay;

// Notes the update at which the replay first differed from the recorded game.
void wentAstray()
{
    if (replay.astrayAt == 0) replay.astrayAt = replay.updates > 0 ? replay.updates : 1;
}

// The next record, read once; false at the end, the cut or damage (all checked when opened).
bool peekRecord()
{
    if (replay.haveRecord) return true;
    if (replay.finished) return false;
    const Decoder::Step s = replay.decoder.next(&replay.record);
    if (s == Decoder::GOT) {
        replay.haveRecord = true;
        replay.served = 0;
        return true;
    }
    replay.finished = true;
    replay.cut = s != Decoder::END_OF_DATA;
    return false;
}

// The recorded tick counts, in the order the rules read them.
DWORD servedTickCount()
{
    if (replay.haveRecord && replay.served < replay.record.tickCount) {
        replay.lastTick = replay.record.ticks[replay.served++];
        return replay.lastTick;
    }
    // The rules read more than the recorded game did.
    wentAstray();
    return replay.lastTick;
}

// The score the recorded game read, in place of this machine's file.
void servedLoadScore()
{
    if (replay.haveRecord && replay.record.tag == TAG_START && replay.record.scoreRead) {
        highScore = replay.record.score;
    }
}

// A replay never writes the score file.
void noSave() {}

const HostServices replayServices = {servedTickCount, servedLoadScore, noSave};
const HostServices finishedServices = {nullptr, nullptr, noSave};

// The rules read fewer tick counts than the recorded game did.
void recordPlayed()
{
    if (replay.record.tickCount != replay.served) wentAstray();
    replay.haveRecord = false;
}

// Plays the check and end records that follow; true when the end record was played.
void playChecks()
{
    while (peekRecord()) {
        if (replay.record.tag == TAG_CHECK) {
            if (replay.record.check != static_cast<uint32_t>(rulesDigest())) wentAstray();
            replay.haveRecord = false;
        } else if (replay.record.tag == TAG_END) {
            replay.reachedEnd = true;
            replay.digestMatched = replay.record.digest == rulesDigest();
            if (!replay.digestMatched) wentAstray();
            replay.haveRecord = false;
            peekRecord();  // sets finished
            return;
        } else {
            return;
        }
    }
}

// Serves one update record to the game's update.
void playUpdate(void (*update)(DWORD))
{
    const Record& r = replay.record;
    for (unsigned i = 0; i < r.changeCount; ++i) replay.keys[r.keys[i]] = r.states[i];
    ++replay.updates;
    update(r.elapsed);
    recordPlayed();
    playChecks();
}

// Serves one start-up record to the game's start-up hook.
int playStartUp(int (*init)(GameWindow*, int*), GameWindow* window)
{
    std::memset(replay.keys, 0, sizeof replay.keys);
    hostServices = replayServices;
    const int result = init(window, replay.keys);
    recordPlayed();
    return result;
}

// The game's start-up on the journal's next start-up record, with the replay's key table.
int replayedInitGame(GameWindow* window, int* /*the player's keys*/)
{
    replay.asked = false;
    // A start-up the journal has no record for (a switch sent during the replay) skips the
    // updates before the next one.
    while (peekRecord() && replay.record.tag != TAG_START) {
        if (replay.record.tag == TAG_UPDATE) wentAstray();
        replay.haveRecord = false;
    }
    if (!peekRecord()) {
        hostServices = finishedServices;
        std::memset(replay.keys, 0, sizeof replay.keys);
        return replay.game.initGame(window, replay.keys);
    }
    return playStartUp(replay.game.initGame, window);
}

// Plays the updates whose time has come, or asks for the recorded game's next window.
void replayedUpdateFrame(DWORD elapsedMs)
{
    replay.realClock += elapsedMs;
    // All that is due: a slower machine keeps to the recorded time, drawing fewer frames.
    for (int served = 0; served < 10000 && peekRecord(); ++served) {
        const Record& r = replay.record;
        if (r.tag == TAG_START) {
            if (!replay.asked && replay.newStartUp != nullptr) replay.newStartUp(r.fullScreen);
            replay.asked = true;
            return;
        }
        if (r.tag != TAG_UPDATE || replay.realClock < replay.dueClock + r.elapsed) return;
        replay.dueClock += r.elapsed;
        playUpdate(replay.game.updateFrame);
    }
}

// Drawing and shutdown are the game's alone.
void replayedDrawFrame()
{
    replay.game.drawFrame();
}

void replayedShutdownGame()
{
    replay.game.shutdownGame();
}

// A digest as 16 hexadecimal digits.
std::string hex64(uint64_t v)
{
    char text[17];
    std::snprintf(text, sizeof text, "%08lx%08lx", static_cast<unsigned long>(v >> 32),
                  static_cast<unsigned long>(v & 0xFFFFFFFFu));
    return text;
}

}  // namespace

uint64_t rulesDigest()
{
    Digest d;
    const GameState& g = gameState;
    d.flag(g.playing);
    d.flag(g.dead);
    d.flag(g.levelDone);
    d.flag(g.skillMenu);
    d.flag(g.bonusVisible);
    d.f32(g.appleX);
    d.f32(g.appleY);
    d.f32(g.bonusX);
    d.f32(g.bonusY);
    d.i32(g.points);
    d.i32(g.applesNeeded);
    d.i32(g.applesEaten);
    d.f32(g.startInterval);
    d.i32(g.skill);
    d.i32(g.level);
    d.i32(g.snakes);
    d.flag(g.paused);
    d.f32(snake.stepInterval);
    d.i32(snake.direction);
    d.f32(snake.radius);
    d.i32(snake.length);
    d.i32(snake.stepsTaken);
    d.vec(snake.head);
    const int live = snake.length < 0                    ? 0
                     : snake.length > SNAKE_MAX_SEGMENTS ? SNAKE_MAX_SEGMENTS
                                                         : snake.length;
    for (int i = 0; i < live; ++i) d.vec(snake.body[i]);
    d.f32(moveClock);
    d.f32(bonusClock);
    d.f32(bonusShownClock);
    d.f32(fpsFrames);
    d.f32(fpsLastTime);
    d.f32(fpsValue);
    d.i32(highScore);
    d.u32(gameRandomState());
    return d.value;
}

bool startRecording(const char* path, std::string* message)
{
    recorder = Recorder();
    recorder.path = path;
    // A file that is there and no journal (the score file, a document named by mistake) is
    // not overwritten; an older journal is.
    if (std::FILE* existing = std::fopen(path, "rb")) {
        unsigned char start[sizeof journalMagic];
        const size_t got = std::fread(start, 1, sizeof start, existing);
        std::fclose(existing);
        if (got > 0 && (got < sizeof start || std::memcmp(start, journalMagic, got) != 0)) {
            *message = std::string("\"") + path +
                       "\" is there and is not a journal: it is left as it is, and the game "
                       "goes on without a journal";
            return false;
        }
    }
    errno = 0;
    recorder.file = std::fopen(path, "wb");
    if (recorder.file == nullptr) {
        *message = std::string("the journal \"") + path + "\" cannot be made (" +
                   std::strerror(errno) + "); the game goes on without it";
        return false;
    }
    std::string& r = recorder.record;
    r.assign(reinterpret_cast<const char*>(journalMagic), sizeof journalMagic);
    r += static_cast<char>(JOURNAL_VERSION & 0xFF);
    r += static_cast<char>(JOURNAL_VERSION >> 8);
    r += static_cast<char>(thisSystem);
    r += '\0';
    writeRecord(true);
    if (recorder.file == nullptr) {
        *message = std::string("the journal \"") + path + "\" cannot be written";
        return false;
    }
    return true;
}

GameHooks recordingHooks(const GameHooks& game)
{
    recorder.game = game;
    const GameHooks hooks = {recordedInitGame, recordedUpdateFrame, recordedDrawFrame,
                             recordedShutdownGame};
    return hooks;
}

void finishRecording()
{
    if (recorder.file != nullptr && recorder.started) {
        std::string& r = recorder.record;
        r.clear();
        r += static_cast<char>(TAG_END);
        putVarint(r, recorder.updates);
        const uint64_t digest = rulesDigest();
        putU32(r, static_cast<uint32_t>(digest));
        putU32(r, static_cast<uint32_t>(digest >> 32));
        writeRecord(true);
    }
    if (recorder.file != nullptr) {
        errno = 0;
        if (std::fclose(recorder.file) != 0) {
            recorder.file = nullptr;
            std::fprintf(stderr, "sphere-snake: the journal \"%s\" cannot be closed (%s)\n",
                         recorder.path.c_str(), std::strerror(errno));
        }
    }
    recorder.file = nullptr;
    hostServices = HostServices();
}

int openReplay(const char* path, std::string* message)
{
    closeReplay();
    const std::string name = std::string("\"") + path + "\": ";
    errno = 0;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        *message = name + "cannot be read (" + std::strerror(errno) + ")";
        return REPLAY_BAD_JOURNAL;
    }
    // The header alone first: a foreign file (even an endless one) is told by its first bytes.
    std::vector<unsigned char>& bytes = replay.bytes;
    bytes.resize(headerSize);
    const size_t got = std::fread(bytes.data(), 1, headerSize, file);
    if (got < headerSize || std::memcmp(bytes.data(), journalMagic, sizeof journalMagic) != 0) {
        std::fclose(file);
        *message = name + "not a journal of this game";
        return REPLAY_BAD_JOURNAL;
    }
    const unsigned version = bytes[8] | (bytes[9] << 8);
    if (version > JOURNAL_VERSION) {
        std::fclose(file);
        *message = name + "journal version " + std::to_string(version) +
                   " is newer than this game's " + std::to_string(JOURNAL_VERSION);
        return REPLAY_BAD_JOURNAL;
    }
    if (version == 0 || (bytes[10] != 1 && bytes[10] != 2) || bytes[11] != 0) {
        std::fclose(file);
        *message = name + "not a journal of this game (its header is damaged)";
        return REPLAY_BAD_JOURNAL;
    }
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (bytes.size() + n > static_cast<size_t>(maxJournalBytes)) {
            std::fclose(file);
            *message = name + "not a journal of this game (larger than any journal)";
            return REPLAY_BAD_JOURNAL;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        *message = name + "cannot be read";
        return REPLAY_BAD_JOURNAL;
    }

    // Every record checked before any is played: damage is told before a window opens.
    Decoder check(&bytes);
    Record r;
    bool first = true;
    Decoder::Step s;
    while ((s = check.next(&r)) == Decoder::GOT) {
        if (first && r.tag != TAG_START) {
            s = Decoder::DAMAGED;
            check.where = headerSize;
            break;
        }
        if (first) replay.firstFullScreen = r.fullScreen;
        first = false;
    }
    if (s == Decoder::DAMAGED) {
        *message = name + "not a journal of this game (damaged at byte " +
                   std::to_string(check.where) + ")";
        return REPLAY_BAD_JOURNAL;
    }
    if (first) {
        *message = name + "the journal holds no game (it was cut short before its first start-up)";
        return REPLAY_BAD_JOURNAL;
    }
    replay.decoder = Decoder(&replay.bytes);
    replay.open = true;
    return REPLAY_MATCHES;
}

int replayFirstFullScreen()
{
    return replay.firstFullScreen;
}

int replayFast()
{
    replay.game = GameHooks();
    while (peekRecord()) {
        if (replay.record.tag == TAG_START) {
            playStartUp(startRulesAlone, nullptr);
        } else if (replay.record.tag == TAG_UPDATE) {
            playUpdate(updateFrame);
        } else {
            playChecks();
        }
    }
    hostServices = finishedServices;
    return replayOutcome();
}

GameHooks replayHooks(const GameHooks& game, void (*newStartUp)(int fullScreen))
{
    replay.game = game;
    replay.newStartUp = newStartUp;
    const GameHooks hooks = {replayedInitGame, replayedUpdateFrame, replayedDrawFrame,
                             replayedShutdownGame};
    return hooks;
}

int replayOutcome()
{
    if (replay.astrayAt != 0) return REPLAY_WENT_ASTRAY;
    if (replay.finished && replay.cut) return REPLAY_BAD_JOURNAL;
    return REPLAY_MATCHES;
}

std::string replayReport()
{
    std::string text;
    text += "points: " + std::to_string(gameState.points) + "\n";
    text += "level: " + std::to_string(gameState.level) + "\n";
    text += "apples: " + std::to_string(gameState.applesEaten) + " of " +
            std::to_string(gameState.applesNeeded) + "\n";
    text += "snakes: " + std::to_string(gameState.snakes) + "\n";
    text += "best score: " + std::to_string(highScore) + "\n";
    text += "updates: " + std::to_string(replay.updates) + "\n";
    text += "digest: " + hex64(rulesDigest()) + "\n";
    if (replay.astrayAt != 0) {
        text += "the replay went its own way at update " + std::to_string(replay.astrayAt) + "\n";
    } else if (replay.reachedEnd) {
        text += "the replay matches\n";
    } else if (replay.finished) {
        text += "the journal was cut short after update " + std::to_string(replay.updates) +
                ": no digest to compare\n";
    } else {
        text += "the replay was ended at update " + std::to_string(replay.updates) +
                ", before the journal's end\n";
    }
    return text;
}

void closeReplay()
{
    replay = Replay();
    replay.decoder = Decoder(&replay.bytes);  // the fresh record's own bytes
    hostServices = HostServices();
}
