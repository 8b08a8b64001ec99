/** @file scriptedmodem.h Two scripted data modems joined by a simulated telephone line, each
 *  speaking AT commands on its port (the computer's side): "ATD<number>" rings the other
 *  modem ("RING" every two seconds there, "RINGING" here), "ATA" there connects both
 *  ("CONNECT 14400"), then bytes cross the line until the escape sequence ("+++" between two
 *  silences of a second) returns a modem to commands, where "ATH" hangs up ("NO CARRIER" on
 *  the other side). Other commands answer "OK". Time is what the caller says it is. */
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sysserial.h"

class ScriptedModemPair {
public:
    /** How a modem behaves, for the tests' cases. */
    struct Script {
        bool silent = false;          ///< answers nothing at all
        std::string busyNumber;       ///< dialling this number answers "BUSY"
        std::string speed = "14400";  ///< after "CONNECT "
    };
    ScriptedModemPair(std::unique_ptr<SysSerialPort> portA, std::unique_ptr<SysSerialPort> portB);
    ~ScriptedModemPair();
    Script& script(int side);
    /** Reads both ports and does what is due at this time (ms). */
    void step(uint32_t now);
    /** The telephone line fails: both modems in a call report "NO CARRIER". */
    void dropCall();
    bool inCall() const;
    /** Sees the data of a call on its way from one side's modem to the other's and appends to
     *  out what arrives (the line tool loses or repeats frames with it). */
    std::function<void(int fromSide, const uint8_t* bytes, int32_t length, std::vector<uint8_t>& out)> lineFilter;

private:
    struct Modem;
    void command(int side, const std::string& line, uint32_t now);
    void say(int side, const std::string& text);
    void hangUp(int side, bool tellOther);
    std::unique_ptr<Modem> fModems[2];
};
