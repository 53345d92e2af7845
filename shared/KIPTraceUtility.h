#pragma once
// A timing trace for finding slow steps. It is switched off in this program, so TraceEvent
// does nothing; switched on, it appends one line per event to a trace file: the event's
// text, its milliseconds since the first event, and the milliseconds used until the next.

#include <cstdint>
#include <string>

// Milliseconds since the system started (wraps after about 49 days).
std::uint32_t ReadMillisecondClock();

void TraceEvent(const std::string& text);
