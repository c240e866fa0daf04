// The manual tab stops of a configuration ("TabStop"): unsigned 16-bit numbers, one a tab
// cell, each the width of its cell in characters (the drawing and the ruler's drags read
// and write them so), ended by the first 0, after which the last width goes on. The stored
// value holds the numbers up to that 0 (two bytes when there are none); the table in memory
// is always the whole 8014 bytes, so that a read of a short value leaves the rest zero.
#pragma once
#include <stdint.h>

constexpr int TAB_STOP_ENTRIES = 4007;
typedef uint16_t TabStopTable[TAB_STOP_ENTRIES];
static_assert(sizeof(TabStopTable) == 8014, "the tab-stop table is 4007 columns of two bytes");

// "Manual Tab" shows the numbers as "%d " each: out gets at most capacity bytes with the
// terminator (the numbers that do not fit are left out).
void FormatTabStops(const uint16_t* stops, char* out, int capacity);
// Every run of decimal digits is one number (kept to its low 16 bits); any other character
// separates them. The numbers replace stops in order, at most TAB_STOP_ENTRIES; the rest is
// set to 0. A 0 typed ends the list where it stands, as it does when read.
void ParseTabStops(const char* text, uint16_t* stops);
