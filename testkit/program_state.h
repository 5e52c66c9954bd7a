// The program's state that outlives a call (the run's settings, the screen's and the idle
// routine's), put back to its start-up value between tests.  Every piece that the tests reset
// is named here and nowhere else.  The engine, its start and the open area database are not
// among them: the run stops what it starts, as every test that starts them does.
#pragma once

namespace testkit {

// The run: the window of control file names, the suite's places and configurations, the
// area database's settings, hooks and retries, the help topics and the help file.
void ResetProgramState();

// The screen: the lock window, the toolkit, the message device's unread text, the colours,
// the beep, the key reader, the multitasker, the idle work, the shown clock, the wait hook
// and the box of a wait for the next window of names.
void ResetScreenState();

}  // namespace testkit
