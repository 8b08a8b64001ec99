/** @file messagekit.h What the world's messages left with the real message box: the local
 *  team's logged texts and the popup's text. */
#pragma once
#include <string>
#include <vector>

#include "core/smartobject.h"
#include "ui/messagebox.h"
#include "ui/messagelog.h"
#include "world/gamestate.h"

/** The local team's logged texts, oldest first. */
inline std::vector<std::string> LoggedTexts() {
    std::vector<std::string> texts;
    if (gLocalTeam >= kMessageLogTeams) return texts;
    for (ListNode* node = gMessageLogs[gLocalTeam].head(); node; node = node->nextNode())
        if (const auto* entry = node->item.as<MessageLogEntry>()) texts.push_back(entry->text);
    return texts;
}
/** The popup's text (its lines joined by spaces), empty while none is shown. */
inline std::string ShownPopupText() {
    if (!gMessagePopupShown) return std::string();
    std::string text;
    for (const std::string& line : MessagePopupLines()) text += (text.empty() ? "" : " ") + line;
    return text;
}
/** Whether some team's log has an entry about the unit (the unit alerts log one). */
inline bool LoggedAbout(const void* unit) {
    for (const SmartList& log : gMessageLogs)
        for (ListNode* node = log.head(); node; node = node->nextNode())
            if (const auto* entry = node->item.as<MessageLogEntry>(); entry && entry->unit.get() == unit) return true;
    return false;
}
/** Empties the logs and removes the popup. */
inline void ClearShownMessages() {
    ClearMessageLog();
    HideMessagePopup();
}
