/** @file syscalendar.h The calendar time in seconds (what saved games stamp into their
 *  header), and a fixed time that tests set so that the stamp is known. Any thread. */
#pragma once
#include <cstdint>

/** Seconds since 1970-01-01 00:00 UTC, or the fixed time while one is set. */
int64_t sysCalendarSeconds();
/** Fixes the calendar time at seconds (tests), or with fixed false follows the system
 *  clock again. */
void sysCalendarSetFixed(bool fixed, int64_t seconds = 0);
