#pragma once

class Lines;

// Lets the window's events run until every command queued on any line has ended, its boxes
// answered. For drivers of the window from outside it (script mode, tests, benchmarks); commands
// themselves never wait on the window.
void waitForLinesIdle(Lines& lines);
