// The console feedback the dialogues share.
#pragma once

class console;

// A 680 Hz tone for 50 ms: the refusal of a wrong key.
void beep(console& con);

// Shows text and "Näppää jotain ...", waits for a key and drops any keys typed ahead.
void message_and_wait(console& con, const char* text);
