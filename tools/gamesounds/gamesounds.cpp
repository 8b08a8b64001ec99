#include "tools/gamesounds/gamesounds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

#include "core/resourceids.h"
#include "core/resources.h"
#include "tools/acmencoder/acmencoder.h"
#include "world/unittype.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kRate = kGameSoundRate;

// Id ranges of the sounds the game plays.
constexpr int kInterfaceVoiceFirst = 2059, kInterfaceVoiceLast = 2125;
constexpr int kUnitVoiceFirst = 2127, kUnitVoiceLast = 2662;
constexpr int kUnitSoundFirst = 2665, kUnitSoundLast = 3191;
constexpr int kMusicFirst = 3193, kMusicLast = 3211;  // tracks; then the cues
constexpr int kCueFirst = 3212, kCueLast = 3226;
constexpr int kEffectFirst = 3227, kEffectLast = 3292;
/** The voice ranges' group markers carry no sound. */
constexpr const char* kVoiceGroupMarker = "V_START";

/** How finely the compressed audio keeps the samples: each block's step grows with its
 *  loudness, so that the many short sounds take 6 bits a sample and the music 7, and quiet
 *  tails cost little. The data set stays a few megabytes. */
constexpr AcmEncoderOptions kSoundEncoding{24, 31};
constexpr AcmEncoderOptions kMusicEncoding{16, 63};
/** Peak level of every sound, as a share of full scale. */
constexpr double kPeak = 0.7;

/** The unit sound events the unit-type tables name. */
enum SoundEvent {
    kIdleLand = 1, kIdleWater = 2, kMoveLand = 3, kMoveWater = 4, kStopLand = 5, kStopWater = 6,
    kWorking = 8, kFire = 12, kBlastLand = 13, kBlastWater = 14, kTakeIn = 15, kPutDown = 16,
    kTakeOff = 17, kLand = 18,
};

/** What a unit sound sounds like: its event, told apart by where its unit moves. */
enum class UnitSoundFamily {
    Tick,  // named by no unit type
    Hum, Lapping, Whine, Rumble, Swish, Jet, Machine,  // loops
    WindDown, WaterStop, Shot, Blast, Splash, ChirpUp, ChirpDown, TakeOff, Landing,
};

using Wave = std::vector<double>;

/** A small deterministic generator (xorshift). */
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    /** -1..1 */
    double signedUnit() { return double(next() % 20001) / 10000.0 - 1.0; }
    /** 0..1 */
    double unit() { return double(next() % 10001) / 10000.0; }
    /** lo..hi */
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    int pick(int n) { return int(next() % uint32_t(n)); }
};

uint32_t hashText(const char* text) {
    uint32_t h = 2166136261u;
    for (; *text; ++text) h = (h ^ uint8_t(*text)) * 16777619u;
    return h;
}

int frames(double seconds) { return int(std::lround(seconds * kRate)); }

/** Amplitude envelope: a linear attack, then an exponential decay (none for decay 0), and
 *  a short release into the end so that no sound ends in a click. */
double envelope(int i, int length, double attack, double decay) {
    const double t = double(i) / kRate;
    double e = attack > 0 && t < attack ? t / attack : 1.0;
    if (decay > 0) e *= std::exp(-t / decay);
    const int release = std::min(length / 4, frames(0.006));
    if (release > 0 && i > length - release) e *= double(length - i) / release;
    return e;
}

enum class Shape { Sine, Square, Saw, Triangle };

double shape(Shape s, double phase) {
    switch (s) {
        case Shape::Sine: return std::sin(phase);
        case Shape::Square:  // a few odd harmonics: soft-edged
            return std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5;
        case Shape::Saw: {
            double v = 0;
            for (int h = 1; h <= 6; ++h) v += std::sin(h * phase) / h;
            return v * 0.6;
        }
        case Shape::Triangle:
            return std::sin(phase) - std::sin(3 * phase) / 9 + std::sin(5 * phase) / 25;
    }
    return 0;
}

/** Adds a tone gliding from f0 to f1 Hz (exponentially) over length frames at start. */
void addTone(Wave& w, int start, int length, double f0, double f1, double amp, Shape s, double attack = 0.004,
             double decay = 0) {
    if (start + length > int(w.size())) w.resize(size_t(start + length), 0.0);
    double phase = 0;
    for (int i = 0; i < length; ++i) {
        const double f = f0 * std::pow(f1 / f0, double(i) / std::max(1, length - 1));
        w[size_t(start + i)] += amp * envelope(i, length, attack, decay) * shape(s, phase);
        phase += kTwoPi * f / kRate;
    }
}

/** Adds noise, smoothed by a one-pole low-pass (coefficient 0..1: 1 passes everything);
 *  highPass subtracts the smoothed part instead, keeping the hiss. */
void addNoise(Wave& w, int start, int length, double amp, double smoothing, Rng& rng, double attack = 0.002,
              double decay = 0, bool highPass = false) {
    if (start + length > int(w.size())) w.resize(size_t(start + length), 0.0);
    double low = 0;
    for (int i = 0; i < length; ++i) {
        const double white = rng.signedUnit();
        low += smoothing * (white - low);
        const double v = highPass ? white - low : low / std::sqrt(smoothing);
        w[size_t(start + i)] += amp * 0.5 * envelope(i, length, attack, decay) * v;
    }
}

/** A voice syllable: harmonics of a gliding pitch shaped by two vowel formants. */
void addSyllable(Wave& w, int start, int length, double pitch0, double pitch1, int vowel, double amp) {
    static constexpr double kFormants[5][2] = {{800, 1200}, {500, 1900}, {300, 2300}, {500, 900}, {350, 700}};
    const double f1 = kFormants[vowel % 5][0], f2 = kFormants[vowel % 5][1];
    if (start + length > int(w.size())) w.resize(size_t(start + length), 0.0);
    double phase = 0;
    for (int i = 0; i < length; ++i) {
        const double pitch = pitch0 + (pitch1 - pitch0) * i / std::max(1, length - 1);
        double v = 0;
        for (int h = 1; h * pitch < 3400; ++h) {
            const double f = h * pitch;
            const double g = std::exp(-(f - f1) * (f - f1) / (2 * 150.0 * 150.0)) +
                             0.6 * std::exp(-(f - f2) * (f - f2) / (2 * 220.0 * 220.0)) + 0.04;
            v += g * std::sin(h * phase);
        }
        w[size_t(start + i)] += amp * envelope(i, length, 0.012, 0) * v * 0.5;
        phase += kTwoPi * pitch / kRate;
    }
}

/** The samples of a wave, scaled so that its peak is kPeak of full scale. */
std::vector<int16_t> toPcm(const Wave& w) {
    double peak = 0;
    for (double v : w) peak = std::max(peak, std::fabs(v));
    const double scale = peak > 0 ? kPeak * 32767 / peak : 0;
    std::vector<int16_t> out(w.size());
    for (size_t i = 0; i < w.size(); ++i) out[i] = int16_t(std::lround(std::clamp(w[i] * scale, -32767.0, 32767.0)));
    return out;
}

/** A looping sound: an intro that fades the body in, then the body once; the loop runs
 *  over the body, which repeats seamlessly because it is periodic in its length. */
struct LoopSound {
    Wave wave;
    int loopStart = 0, loopEnd = 0;
};
LoopSound makeLoop(const Wave& body, int intro) {
    const int n = int(body.size());
    LoopSound s;
    s.wave.resize(size_t(intro + n));
    for (int t = 0; t < intro + n; ++t) {
        const double fade = t < intro ? double(t) / intro : 1.0;
        s.wave[size_t(t)] = body[size_t(t % n)] * fade;
    }
    s.loopStart = intro;
    s.loopEnd = intro + n;
    return s;
}

/** The nearest frequency that repeats a whole number of times in n frames. */
double periodic(double f, int n) {
    const double base = double(kRate) / n;
    return std::max(1.0, std::round(f / base)) * base;
}

/** Adds a steady periodic tone with the given harmonics' weights to a loop body. */
void addPeriodicTone(Wave& body, double f, double amp, std::initializer_list<double> harmonics, double phase0 = 0) {
    const int n = int(body.size());
    const double fp = periodic(f, n);
    for (int t = 0; t < n; ++t) {
        double v = 0;
        int h = 1;
        for (double weight : harmonics) v += weight * std::sin(kTwoPi * fp * h * t / kRate + phase0 * h), ++h;
        body[size_t(t)] += amp * v;
    }
}

/** Adds band-limited periodic noise (random-phase partials from lo to hi Hz, softer as they
 *  rise) to a loop body. */
void addPeriodicNoise(Wave& body, double lo, double hi, double amp, Rng& rng) {
    const int n = int(body.size());
    const double base = double(kRate) / n;
    for (int k = std::max(1, int(lo / base)); k * base <= hi; ++k) {
        const double phase = rng.unit() * kTwoPi, weight = rng.range(0.4, 1.0) / std::sqrt(double(k));
        for (int t = 0; t < n; ++t) body[size_t(t)] += amp * weight * std::sin(kTwoPi * k * t / n + phase);
    }
}

/** Multiplies a loop body by a periodic throb of the given rate and depth. */
void throb(Wave& body, double rate, double depth) {
    const int n = int(body.size());
    const double fp = periodic(rate, n);
    for (int t = 0; t < n; ++t) body[size_t(t)] *= 1.0 - depth * 0.5 * (1 + std::sin(kTwoPi * fp * t / kRate));
}

// ---- Voices ----

/** The speaker of a voice: names that differ only in their counting number share one. */
std::string speakerOf(const char* name) {
    std::string s = name;
    while (!s.empty() && std::isdigit(uint8_t(s.back()))) s.pop_back();
    return s;
}

Wave voice(const char* name, bool interfaceVoice) {
    Rng rng(hashText(name));
    Rng speaker(hashText(speakerOf(name).c_str()));
    Wave w;
    int at = 0;
    double pitch;
    if (interfaceVoice) {
        // The operator: a radio blip, then a steady mid voice.
        addTone(w, 0, frames(0.025), 1400, 1400, 0.35, Shape::Square);
        at = frames(0.045);
        pitch = 150 + speaker.range(-10, 10);
    } else {
        pitch = speaker.range(85, 230);
    }
    const int syllables = 2 + rng.pick(2);
    for (int k = 0; k < syllables; ++k) {
        const int length = frames(rng.range(0.05, 0.075));
        const double p0 = pitch * rng.range(0.9, 1.15), p1 = p0 * rng.range(0.85, 1.1);
        addSyllable(w, at, length, p0, p1, rng.pick(5), 1.0);
        at += length + frames(rng.range(0.012, 0.03));
    }
    return w;
}

// ---- Unit sounds ----

enum class Medium { Ground, Water, Air };

/** The family of each event's sound, for units on the ground, on water and in the air.
 *  The idle, moving and working families loop; an event not here gets a tick. */
struct EventFamilies {
    int event;
    UnitSoundFamily ground, water, air;
};
using F = UnitSoundFamily;
constexpr EventFamilies kEventFamilies[] = {
    {kIdleLand, F::Hum, F::Lapping, F::Whine},
    {kIdleWater, F::Lapping, F::Lapping, F::Lapping},
    {kMoveLand, F::Rumble, F::Swish, F::Jet},
    {kMoveWater, F::Swish, F::Swish, F::Swish},
    {kWorking, F::Machine, F::Machine, F::Machine},
    {kStopLand, F::WindDown, F::WaterStop, F::WindDown},
    {kStopWater, F::WaterStop, F::WaterStop, F::WaterStop},
    {kFire, F::Shot, F::Shot, F::Shot},
    {kBlastLand, F::Blast, F::Blast, F::Blast},
    {kBlastWater, F::Splash, F::Splash, F::Splash},
    {kTakeIn, F::ChirpUp, F::ChirpUp, F::ChirpUp},
    {kPutDown, F::ChirpDown, F::ChirpDown, F::ChirpDown},
    {kTakeOff, F::TakeOff, F::TakeOff, F::TakeOff},
    {kLand, F::Landing, F::Landing, F::Landing},
};

/** A unit sound's family, from the event and the movement of the first unit type whose
 *  sound table names it. */
UnitSoundFamily familyOfUnitSound(int id) {
    static std::vector<UnitSoundFamily> families;
    if (families.empty()) {
        InitUnitTypeTable();
        families.assign(kUnitSoundLast - kUnitSoundFirst + 1, UnitSoundFamily::Tick);
        std::vector<bool> named(families.size(), false);
        for (int type = 0; type < kUnitTypeCount; ++type) {
            const uint32_t flags = gUnitTypeTemplates[type].flags;
            const Medium medium = flags & kMobileAirUnit                                     ? Medium::Air
                                  : (flags & kMobileSeaUnit) && !(flags & kMobileLandUnit) ? Medium::Water
                                                                                           : Medium::Ground;
            for (const UnitSound* s = gUnitTypeTemplates[type].soundTable; s && s->resourceId != FXS_END; ++s) {
                if (s->resourceId < kUnitSoundFirst || s->resourceId > kUnitSoundLast) continue;
                const size_t at = size_t(s->resourceId - kUnitSoundFirst);
                if (named[at]) continue;
                named[at] = true;
                for (const EventFamilies& e : kEventFamilies)
                    if (e.event == s->event)
                        families[at] = medium == Medium::Water ? e.water : medium == Medium::Air ? e.air : e.ground;
            }
        }
    }
    return families[size_t(id - kUnitSoundFirst)];
}

bool loopingFamily(UnitSoundFamily f) { return f >= UnitSoundFamily::Hum && f <= UnitSoundFamily::Machine; }

constexpr int kLoopIntro = 551;   // 50 ms
constexpr int kLoopBody = 2205;   // 200 ms: partials repeat every 5 Hz

LoopSound unitLoop(UnitSoundFamily family, Rng& rng, double pitch) {
    Wave body(size_t(kLoopBody), 0.0);
    switch (family) {
        case UnitSoundFamily::Hum:
            addPeriodicTone(body, 70 * pitch, 1.0, {1.0, 0.5, 0.3, 0.15});
            addPeriodicNoise(body, 150, 500, 0.05, rng);
            throb(body, 5, 0.2);
            break;
        case UnitSoundFamily::Lapping:
            addPeriodicTone(body, 60 * pitch, 0.8, {1.0, 0.3});
            addPeriodicNoise(body, 250, 900, 0.12, rng);
            throb(body, 5, 0.6);
            break;
        case UnitSoundFamily::Whine:
            addPeriodicTone(body, 620 * pitch, 0.5, {1.0, 0.3, 0.1});
            addPeriodicNoise(body, 1200, 3000, 0.06, rng);
            throb(body, 5, 0.15);
            break;
        case UnitSoundFamily::Rumble:
            addPeriodicNoise(body, 30, 320, 0.25, rng);
            addPeriodicTone(body, 95 * pitch, 0.7, {1.0, 0.6, 0.4, 0.25, 0.1});
            throb(body, 15, 0.4);
            break;
        case UnitSoundFamily::Swish:
            addPeriodicNoise(body, 300, 1600, 0.18, rng);
            addPeriodicTone(body, 80 * pitch, 0.5, {1.0, 0.4});
            throb(body, 10, 0.5);
            break;
        case UnitSoundFamily::Jet:
            addPeriodicNoise(body, 400, 3500, 0.15, rng);
            addPeriodicTone(body, 260 * pitch, 0.4, {1.0, 0.5, 0.25});
            throb(body, 5, 0.2);
            break;
        default: {  // Machine
            // A machine: a hum with two clanks a cycle, each fading within its half.
            addPeriodicTone(body, 110 * pitch, 0.5, {1.0, 0.4, 0.2});
            Wave clank;
            addTone(clank, 0, kLoopBody / 2 - 8, 900 * pitch, 600 * pitch, 0.8, Shape::Square, 0.001, 0.02);
            addNoise(clank, 0, kLoopBody / 2 - 8, 0.6, 0.5, rng, 0.001, 0.015);
            for (int t = 0; t < int(clank.size()); ++t) {
                body[size_t(t)] += clank[size_t(t)];
                body[size_t(t + kLoopBody / 2)] += 0.7 * clank[size_t(t)];
            }
            break;
        }
    }
    return makeLoop(body, kLoopIntro);
}

Wave unitOneShot(UnitSoundFamily family, Rng& rng, double pitch) {
    Wave w;
    switch (family) {
        case UnitSoundFamily::WindDown:
            addTone(w, 0, frames(0.3), 95 * pitch, 45 * pitch, 0.8, Shape::Saw, 0.005, 0.12);
            addNoise(w, 0, frames(0.25), 0.3, 0.1, rng, 0.002, 0.08);
            break;
        case UnitSoundFamily::WaterStop:
            addTone(w, 0, frames(0.3), 80 * pitch, 40 * pitch, 0.6, Shape::Sine, 0.005, 0.12);
            addNoise(w, 0, frames(0.3), 0.5, 0.3, rng, 0.01, 0.1, true);
            break;
        case UnitSoundFamily::Shot:
            addNoise(w, 0, frames(0.28), 1.0, 0.35 / pitch, rng, 0.001, 0.05);
            addTone(w, 0, frames(0.2), 150 * pitch, 55 * pitch, 0.9, Shape::Sine, 0.001, 0.06);
            break;
        case UnitSoundFamily::Blast:
            addNoise(w, 0, frames(0.45), 1.0, 0.08, rng, 0.002, 0.14);
            addTone(w, 0, frames(0.4), 85 * pitch, 32 * pitch, 1.0, Shape::Sine, 0.002, 0.12);
            break;
        case UnitSoundFamily::Splash:
            addNoise(w, 0, frames(0.45), 0.7, 0.3, rng, 0.004, 0.12, true);
            for (int k = 0; k < 6; ++k) {
                const int at = frames(0.03 + 0.05 * k + rng.range(0, 0.02));
                addTone(w, at, frames(0.04), rng.range(300, 900), rng.range(500, 1200), 0.35, Shape::Sine, 0.003, 0.015);
            }
            break;
        case UnitSoundFamily::ChirpUp:
            addTone(w, 0, frames(0.16), 420 * pitch, 950 * pitch, 0.7, Shape::Triangle, 0.005, 0.1);
            break;
        case UnitSoundFamily::ChirpDown:
            addTone(w, 0, frames(0.16), 950 * pitch, 420 * pitch, 0.7, Shape::Triangle, 0.005, 0.1);
            break;
        case UnitSoundFamily::TakeOff:
            addTone(w, 0, frames(0.35), 120 * pitch, 300 * pitch, 0.7, Shape::Saw, 0.05, 0);
            addNoise(w, 0, frames(0.35), 0.4, 0.4, rng, 0.05, 0.3, true);
            break;
        case UnitSoundFamily::Landing:
            addTone(w, 0, frames(0.35), 300 * pitch, 110 * pitch, 0.7, Shape::Saw, 0.01, 0.2);
            addNoise(w, 0, frames(0.35), 0.4, 0.4, rng, 0.01, 0.15, true);
            break;
        default:  // Tick: a sound no unit type names
            addNoise(w, 0, frames(0.05), 0.6, 0.6, rng, 0.001, 0.01);
            addTone(w, 0, frames(0.05), 700 * pitch, 700 * pitch, 0.4, Shape::Sine, 0.001, 0.015);
            break;
    }
    return w;
}

// ---- Interface effects ----

Wave effect(const char* name) {
    Rng rng(hashText(name));
    Wave w;
    if (!std::strcmp(name, "INTROSND")) {
        for (double f : {262.0, 330.0, 392.0, 523.0}) addTone(w, 0, frames(1.2), f, f, 0.3, Shape::Triangle, 0.3, 0.6);
    } else if (!std::strcmp(name, "ENEMBEEP")) {
        addTone(w, 0, frames(0.08), 880, 880, 0.6, Shape::Square);
        addTone(w, frames(0.12), frames(0.08), 880, 880, 0.6, Shape::Square);
    } else if (!std::strcmp(name, "RADRPING")) {
        addTone(w, 0, frames(0.45), 1500, 1480, 0.8, Shape::Sine, 0.002, 0.12);
    } else if (!std::strcmp(name, "ERRDING")) {
        addTone(w, 0, frames(0.22), 180, 170, 0.7, Shape::Square, 0.003, 0.15);
    } else if (!std::strcmp(name, "MENUOP")) {
        addTone(w, 0, frames(0.15), 300, 1200, 0.6, Shape::Triangle, 0.005, 0.08);
    } else {
        // Buttons and switches: a tick and a short beep, pitched by name.
        addNoise(w, 0, frames(0.012), 0.5, 0.7, rng, 0.0005, 0.003);
        const double f = 500 + 60 * (uint8_t(name[0]) % 8) + rng.range(0, 300);
        addTone(w, frames(0.004), frames(0.05), f, f * 1.05, 0.5, Shape::Sine, 0.002, 0.02);
    }
    return w;
}

// ---- Music ----

/** Frequency of a note n semitones from A 220 Hz. */
double note(int semitones) { return 220.0 * std::pow(2.0, semitones / 12.0); }

enum class Mood { Human, Alien, Wind, Menu, Victory, Defeat };

Mood moodOf(const char* name) {
    if (!std::strncmp(name, "ALN", 3)) return Mood::Alien;
    if (!std::strncmp(name, "WIND", 4)) return Mood::Wind;
    if (!std::strncmp(name, "WINR", 4)) return Mood::Victory;
    if (!std::strncmp(name, "LOSE", 4)) return Mood::Defeat;
    if (!std::strncmp(name, "MENU", 4)) return Mood::Menu;
    return Mood::Human;
}

/** A short tune: a melody wandering over the mood's scale, a bass on the beats and a tick
 *  on the off-beats; wind tracks are a swelling hiss with sparse bells. */
Wave tune(const char* name) {
    Rng rng(hashText(name));
    const Mood mood = moodOf(name);
    Wave w;
    if (mood == Mood::Wind) {
        addNoise(w, 0, frames(6.0), 0.6, 0.03, rng, 1.5, 0);
        for (size_t t = 0; t < w.size(); ++t) w[t] *= 0.6 + 0.4 * std::sin(kTwoPi * 0.35 * double(t) / kRate);
        for (int k = 0; k < 5; ++k) {
            const double f = note(12 + 2 * rng.pick(8));
            addTone(w, frames(0.4 + 1.1 * k), frames(1.0), f, f, 0.25, Shape::Sine, 0.01, 0.35);
        }
        return w;
    }
    static constexpr int kMajor[] = {0, 2, 4, 7, 9, 12, 14, 16};
    static constexpr int kMinor[] = {0, 1, 3, 5, 7, 8, 12, 13};
    const int* scale = mood == Mood::Alien || mood == Mood::Defeat ? kMinor : kMajor;
    const int root = mood == Mood::Alien ? -5 + rng.pick(3) : rng.pick(5);
    const double beat = mood == Mood::Victory ? 0.22 : rng.range(0.26, 0.34);
    const int beats = mood == Mood::Victory || mood == Mood::Defeat ? 12 : 20;
    const Shape lead = mood == Mood::Alien ? Shape::Saw : Shape::Triangle;
    int degree = 2;
    for (int b = 0; b < beats; ++b) {
        const int at = frames(b * beat);
        if (mood == Mood::Victory) degree = std::min(7, b % 4 * 2);        // rising arpeggios
        else if (mood == Mood::Defeat) degree = std::max(0, 7 - b * 7 / beats);  // falling line
        else degree = std::clamp(degree + rng.pick(5) - 2, 0, 7);
        const double f = note(root + scale[degree] + 12);
        addTone(w, at, frames(beat * 0.9), f, f, 0.45, lead, 0.01, beat * 0.8);
        if (b % 2 == 0) {
            const double bass = note(root + scale[(b / 2) % 2 == 0 ? 0 : 3] - 12);
            addTone(w, at, frames(beat * 1.8), bass, bass, 0.5, Shape::Sine, 0.01, beat);
        } else {
            addNoise(w, at, frames(0.04), 0.3, 0.8, rng, 0.001, 0.01);
        }
    }
    return w;
}

/** A cue of a few seconds: drum hits (HIT), swelling chords (SWL, LSW), a tense low pulse
 *  (TEN) or a quick arpeggio (ACT). */
Wave cue(const char* name) {
    Rng rng(hashText(name));
    Wave w;
    const int root = rng.pick(7);
    if (!std::strncmp(name, "HIT", 3)) {
        for (int k = 0; k < 6; ++k) {
            const int at = frames(0.3 * k);
            addNoise(w, at, frames(0.25), 0.8, 0.1, rng, 0.001, 0.06);
            addTone(w, at, frames(0.25), 110, 50, 0.9, Shape::Sine, 0.001, 0.08);
        }
        addTone(w, frames(1.8), frames(0.8), note(root), note(root), 0.5, Shape::Saw, 0.01, 0.3);
    } else if (!std::strncmp(name, "SWL", 3) || !std::strncmp(name, "LSW", 3)) {
        const int base = !std::strncmp(name, "LSW", 3) ? root - 12 : root;
        for (int k : {0, 4, 7}) addTone(w, 0, frames(3.0), note(base + k), note(base + k + 2), 0.3, Shape::Triangle, 2.0, 0);
    } else if (!std::strncmp(name, "TEN", 3)) {
        for (int k = 0; k < 10; ++k)
            addTone(w, frames(0.28 * k), frames(0.22), note(root - 12), note(root - 12), 0.6, Shape::Square, 0.005, 0.08);
        addTone(w, 0, frames(2.8), note(root + 1), note(root + 1), 0.15, Shape::Sine, 1.0, 0);
    } else {
        for (int k = 0; k < 16; ++k) {
            static constexpr int kArpeggio[] = {0, 4, 7, 12};
            const double f = note(root + kArpeggio[k % 4] + 12 * (k / 8));
            addTone(w, frames(0.12 * k), frames(0.11), f, f, 0.45, Shape::Square, 0.003, 0.06);
        }
    }
    return w;
}

std::string lowerCase(const char* text) {
    std::string s = text;
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

}  // namespace

std::vector<int> gamesoundsSoundIds() {
    std::vector<int> ids;
    for (int id = kInterfaceVoiceFirst; id <= kInterfaceVoiceLast; ++id)
        if (std::strncmp(kResourceNameTable[id], kVoiceGroupMarker, std::strlen(kVoiceGroupMarker)) != 0)
            ids.push_back(id);
    for (int id = kUnitVoiceFirst; id <= kUnitVoiceLast; ++id) ids.push_back(id);
    for (int id = kUnitSoundFirst; id <= kUnitSoundLast; ++id) ids.push_back(id);
    for (int id = kEffectFirst; id <= kEffectLast; ++id) ids.push_back(id);
    return ids;
}

void gamesoundsAddResources(ResourceFileWriter& writer) {
    std::set<std::string> written;  // a name that several ids share is one resource
    for (int id : gamesoundsSoundIds()) {
        const char* name = kResourceNameTable[id];
        if (!written.insert(name).second) continue;
        Bytes data;
        if (id <= kUnitVoiceLast) {
            data = soundResource(toPcm(voice(name, id <= kInterfaceVoiceLast)), 1, kRate, kSoundEncoding);
        } else if (id <= kUnitSoundLast) {
            Rng rng(hashText(name));
            const double pitch = rng.range(0.8, 1.25);
            const UnitSoundFamily family = familyOfUnitSound(id);
            if (loopingFamily(family)) {
                LoopSound s = unitLoop(family, rng, pitch);
                data = soundResource(toPcm(s.wave), 1, kRate, kSoundEncoding, true, uint32_t(s.loopStart),
                                     uint32_t(s.loopEnd));
            } else {
                data = soundResource(toPcm(unitOneShot(family, rng, pitch)), 1, kRate, kSoundEncoding);
            }
        } else {
            data = soundResource(toPcm(effect(name)), 1, kRate, kSoundEncoding);
        }
        writer.addRaw(name, data, kResourceKindStream);
    }
    for (const GameMusicFile& f : gamesoundsMusicFiles()) writer.addText(kResourceNameTable[f.resourceId], f.name);
}

std::vector<GameMusicFile> gamesoundsMusicFiles() {
    std::vector<GameMusicFile> files;
    for (int id = kMusicFirst; id <= kCueLast; ++id) files.push_back({id, lowerCase(kResourceNameTable[id]) + ".acm"});
    return files;
}

Bytes gamesoundsMusic(int resourceId) {
    if (resourceId < kMusicFirst || resourceId > kCueLast) return {};
    const char* name = kResourceNameTable[resourceId];
    return acmEncode(toPcm(resourceId < kCueFirst ? tune(name) : cue(name)), 1, kRate, kMusicEncoding);
}

bool gamesoundsWriteMusic(const std::string& folder) {
    for (const GameMusicFile& f : gamesoundsMusicFiles()) {
        const std::string path = folder + "/" + f.name;
        const Bytes data = gamesoundsMusic(f.resourceId);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        if (!out) {
            std::fprintf(stderr, "gamesounds: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
