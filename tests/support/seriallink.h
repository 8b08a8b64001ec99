/** @file seriallink.h A pseudo-terminal pair standing in for a cable between the ports COM1
 *  (end A) and COM2 (end B) for the length of a test; with onlyTheseTwo, the ports COM3 to
 *  COM9 name no device. The port mapping is forgotten again at the end. */
#pragma once
#include <memory>

#include "platform/sysserial.h"

struct MappedSerialLink {
    explicit MappedSerialLink(bool onlyTheseTwo = false) : link(SysSerialLink::create()) {
        if (!link) return;
        sysSerialMapPort(1, link->endA().c_str());
        sysSerialMapPort(2, link->endB().c_str());
        if (onlyTheseTwo)
            for (int n = 3; n <= 9; ++n) sysSerialMapPort(n, "/nonexistent/qel2-no-port");
    }
    ~MappedSerialLink() {
        for (int n = 1; n <= 9; ++n) sysSerialMapPort(n, nullptr);
    }
    MappedSerialLink(const MappedSerialLink&) = delete;
    MappedSerialLink& operator=(const MappedSerialLink&) = delete;
    std::unique_ptr<SysSerialLink> link;
};
