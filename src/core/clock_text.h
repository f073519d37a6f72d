#pragma once
// The clock as people read a 12-hour clock: "12:00 AM" from midnight to 1, "7:00 AM", "12:00 PM"
// from noon to 1 in the afternoon, "1:00 PM" ... "11:00 PM". Defined for every float: a time
// outside 0 ... 24 is taken modulo a day, and one that is not finite reads as midnight.
#include <string>

std::string ClockText(float time);
