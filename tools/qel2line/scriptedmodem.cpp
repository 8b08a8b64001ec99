// Two scripted modems on a simulated telephone line.
#include "tools/qel2line/scriptedmodem.h"

#include <cctype>
#include <vector>

namespace {
constexpr uint32_t kRingEveryMs = 2000;
constexpr uint32_t kGuardMs = 1000;
constexpr size_t kCommandMax = 80;
}  // namespace

// The state says how bytes from the computer are treated; inCall says whether the call stands.
// They differ after an escape, when the modem takes commands while its call stays up.
struct ScriptedModemPair::Modem {
    enum class State { command, dialling, ringing, online };
    std::unique_ptr<SysSerialPort> port;
    Script script;
    State state = State::command;
    bool inCall = false;        ///< a call is up (online, or escaped to commands)
    std::string line;           ///< command being typed
    uint32_t nextRing = 0;      ///< the called modem's next "RING"
    uint32_t lastData = 0;      ///< when data last came from the computer (online)
    int pluses = 0;             ///< "+" characters after a silence
    uint32_t plusesAt = 0;      ///< when the third came
};

ScriptedModemPair::ScriptedModemPair(std::unique_ptr<SysSerialPort> portA, std::unique_ptr<SysSerialPort> portB) {
    fModems[0] = std::make_unique<Modem>();
    fModems[1] = std::make_unique<Modem>();
    fModems[0]->port = std::move(portA);
    fModems[1]->port = std::move(portB);
}

ScriptedModemPair::~ScriptedModemPair() = default;

ScriptedModemPair::Script& ScriptedModemPair::script(int side) { return fModems[side]->script; }

bool ScriptedModemPair::inCall() const { return fModems[0]->inCall && fModems[1]->inCall; }

void ScriptedModemPair::say(int side, const std::string& text) {
    Modem& m = *fModems[side];
    // Silence stops the words, not the state changes: a silent modem that is dialled still goes to
    // ringing, and the caller gets "RINGING" but no connection.
    if (m.script.silent) return;
    std::string out = "\r\n" + text + "\r\n";
    m.port->write(reinterpret_cast<const uint8_t*>(out.data()), int32_t(out.size()));
}

void ScriptedModemPair::hangUp(int side, bool tellOther) {
    Modem& m = *fModems[side];
    Modem& other = *fModems[1 - side];
    // Taken before the state is reset below. Dialling and ringing count too, so "ATH" while
    // dialling also stops the other modem's ringing.
    bool wasConnected = m.state != Modem::State::command || m.inCall;
    m.state = Modem::State::command;
    m.inCall = false;
    if (wasConnected && (other.state != Modem::State::command || other.inCall)) {
        other.state = Modem::State::command;
        other.inCall = false;
        if (tellOther) say(1 - side, "NO CARRIER");
    }
}

void ScriptedModemPair::dropCall() {
    // Unlike hangUp, this tells both ends, and it also ends a call that is still dialling or
    // ringing.
    for (int side = 0; side < 2; ++side)
        if (fModems[side]->inCall || fModems[side]->state != Modem::State::command) {
            fModems[side]->state = Modem::State::command;
            fModems[side]->inCall = false;
            say(side, "NO CARRIER");
        }
}

void ScriptedModemPair::command(int side, const std::string& typed, uint32_t now) {
    Modem& m = *fModems[side];
    Modem& other = *fModems[1 - side];
    std::string c;
    for (char ch : typed) c.push_back(char(std::toupper(static_cast<unsigned char>(ch))));
    if (c.rfind("AT", 0) != 0) return;  // not a command: ignored, as a modem does
    if (c.rfind("ATD", 0) == 0) {
        std::string number = c.substr(3);
        // Drops one tone or pulse letter, so "ATDT555" and "ATD555" both dial 555.
        if (!number.empty() && (number[0] == 'T' || number[0] == 'P')) number = number.substr(1);
        if (m.inCall) return say(side, "ERROR");
        if (!m.script.busyNumber.empty() && number == m.script.busyNumber) return say(side, "BUSY");
        // The other modem must be idle; one that is ringing, dialling or escaped from a call can't
        // be rung.
        if (number.empty() || other.state != Modem::State::command || other.inCall) return say(side, "NO CARRIER");
        m.state = Modem::State::dialling;
        other.state = Modem::State::ringing;
        // Makes the first "RING" due at once, at the called modem's next turn in step.
        other.nextRing = now;
        say(side, "RINGING");
        return;
    }
    if (c == "ATA") {
        if (m.state != Modem::State::ringing || other.state != Modem::State::dialling) return say(side, "NO CARRIER");
        for (int s = 0; s < 2; ++s) {
            fModems[s]->state = Modem::State::online;
            fModems[s]->inCall = true;
            // Starting the silence at the connection means an escape needs a full second without
            // data after "CONNECT".
            fModems[s]->lastData = now;
            fModems[s]->pluses = 0;
            say(s, "CONNECT " + fModems[s]->script.speed);
        }
        return;
    }
    if (c.rfind("ATH", 0) == 0) {
        hangUp(side, true);
        return say(side, "OK");
    }
    // Goes back online after an escape. Without a call, "ATO" falls through to the plain "OK".
    if (c == "ATO" && m.inCall) {
        m.state = Modem::State::online;
        m.lastData = now;
        return say(side, "CONNECT " + m.script.speed);
    }
    say(side, "OK");
}

void ScriptedModemPair::step(uint32_t now) {
    for (int side = 0; side < 2; ++side) {
        Modem& m = *fModems[side];
        Modem& other = *fModems[1 - side];
        // An escape sequence stands once a second of silence has followed it.
        if (m.state == Modem::State::online && m.pluses == 3 && uint32_t(now - m.plusesAt) >= kGuardMs) {
            m.pluses = 0;
            m.state = Modem::State::command;
            say(side, "OK");
        }
        // The signed difference keeps the comparison right when the millisecond clock wraps past
        // zero.
        if (m.state == Modem::State::ringing && int32_t(now - m.nextRing) >= 0) {
            say(side, "RING");
            m.nextRing = now + kRingEveryMs;
        }
        uint8_t bytes[1024];
        int32_t n = m.port->read(bytes, sizeof bytes);
        // Reading comes before this test, so what a silent modem is sent is taken from the port
        // and dropped.
        if (n <= 0 || m.script.silent) continue;
        if (m.state == Modem::State::online) {
            std::vector<uint8_t> data;
            for (int32_t i = 0; i < n; ++i) {
                uint8_t b = bytes[i];
                bool quietBefore = uint32_t(now - m.lastData) >= kGuardMs;
                // The first plus counts only after a second without data; the next two need only
                // follow it. They are held back from the line meanwhile. A fourth plus fails the
                // test, so all four go on as data.
                if (b == '+' && (m.pluses > 0 || quietBefore) && m.pluses < 3) {
                    if (++m.pluses == 3) m.plusesAt = now;
                    continue;
                }
                // Not an escape after all: the held pluses were data.
                for (; m.pluses > 0; --m.pluses) data.push_back('+');
                data.push_back(b);
            }
            if (!data.empty()) {
                // Set before the filter runs, so data that the filter drops still breaks the
                // silence.
                m.lastData = now;
                if (lineFilter) {
                    std::vector<uint8_t> out;
                    lineFilter(side, data.data(), int32_t(data.size()), out);
                    data.swap(out);
                }
                // Data for a modem that has escaped to commands is lost, not kept for its return.
                if (other.state == Modem::State::online && !data.empty())
                    other.port->write(data.data(), int32_t(data.size()));
            }
            continue;
        }
        for (int32_t i = 0; i < n; ++i) {
            char ch = char(bytes[i]);
            // Either character ends a command and empty lines are skipped, so CR LF runs it once.
            if (ch == '\r' || ch == '\n') {
                if (!m.line.empty()) command(side, m.line, now);
                m.line.clear();
            } else if (m.line.size() < kCommandMax) {
                m.line.push_back(ch);
            }
        }
    }
}
