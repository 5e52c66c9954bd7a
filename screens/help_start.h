// Context help from the help file: started once by the interactive mode, asked for with F1
// in the entry screens and pick lists, and ended with the run.
#pragma once

#include <string>
#include <vector>

#include "platform/dos.h"

namespace screens {

// Loads the help file from the first of the places (host paths or DOS names) where there
// is one.  Loaded: F1 in the entry screens and pick lists shows help (F2 goes back in the
// help window, F1 opens its topic list).  Not loaded: the screen frame is wiped, a red
// message for 20 seconds or until a key says why (when there is none, naming each place
// looked in on a line of its own), and F1 does nothing from then on.
void StartHelp(platform::Dos& dos, const std::vector<std::string>& places);

// Frees the help file; F1 does nothing afterwards.
void EndHelp();

// The toolkit's help call: kind 1 from pick lists shows PickHelpTopic (pick_help_topic.h),
// kind 4 from entry screens the field's help index plus HelpSectionBase.
void HelpRequestHook(int kind, int item, int index);

// Writes "help sect: ... idx: ..." on row 24 and shows the topic; topic 0 shows nothing
// more, and a topic that cannot be shown beeps.  The program gets there through
// HelpRequestHook; the tests ask for a topic by its number.
void DisplayContextHelp(int topic);

// Added to an entry field's help index to give its topic (0 on the hatch screen).
int& HelpSectionBase();

}  // namespace screens
