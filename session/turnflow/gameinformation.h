/** @file gameinformation.h The control panel's Chat button outside network play: the
 *  mission briefing of a campaign or scenario mission (the status report, then the mission's
 *  description file up to its first "["), or in a custom game the status report and the
 *  game information (planet, active teams, victory condition). In a network game the button
 *  opens the chat menu. The game input calls it. Main thread. */
#pragma once
#include <string>

class SharedString;

/** The Chat button (see the file comment). */
void ShowGameInformation();
/** The text the button shows outside network play. */
std::string GameInformationText();
/** Appends "Planet: ...", "Active Teams: ..." and "Victory Condition: ...". */
void AppendGameInformation(SharedString& text);
