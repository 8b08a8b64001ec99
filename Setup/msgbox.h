/** @file msgbox.h The installer's modal message boxes: msgBox asks with OK, OK and Cancel,
 *  or Yes and No (the labels are the script's ButtonOK, ButtonCancel, ButtonYes and
 *  ButtonNo texts), and setupErrorBox shows a system error box. Until the installer's own
 *  fonts and windows draw them, both are shown by the system (platform/sysshell.h). Main
 *  thread. */
#pragma once

/** Style bits; the first one set wins; none (0) is OK only. */
constexpr int kMsgBoxOk = 1;
constexpr int kMsgBoxOkCancel = 2;
constexpr int kMsgBoxYesNo = 4;
/** Answers. */
constexpr int kMsgBoxAnswerOk = 1;
constexpr int kMsgBoxAnswerCancel = 2;
constexpr int kMsgBoxAnswerYes = 3;
constexpr int kMsgBoxAnswerNo = 4;

/** Shows the box and waits: 1 OK, 2 Cancel, 3 Yes, 4 No; 0 when text and title are both
 *  null. */
int msgBox(const char* text, const char* title, int style);
/** A system error box with a caption. */
void setupErrorBox(const char* text, const char* caption);

/** Tests: answers every msgBox in place of showing it (null: show again). */
using MsgBoxHook = int (*)(const char* text, const char* title, int style);
void msgBoxSetHook(MsgBoxHook hook);
