// The window's side of its bars: the record through which the toolbar, the status bar,
// the tab bar, the function-key bar, the headline bar, the split window and the pane hosts
// (bars/) reach the window. Bound when the window's instance is made.
#pragma once

struct BarHost;

// Every slot of host, by name, with the window's function for it.
void FillBarHost(BarHost* host);
// The record every editor window of the process holds as instance->bars: its slots take
// the instance, so one record serves them all. Filled by FillBarHost on first use.
const BarHost* WindowBarHost();
