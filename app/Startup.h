#pragma once
// The program's start-up: the splash screen first, then the title and help file, then the four
// forms through the application object, in a fixed order.

// Steps before the message loop: the splash screen is shown and painted, the forms are created.
void StartUp();

// The whole program: the command line, start-up, the message loop, the end. Returns the exit
// code: 0, or 2 for a command line it cannot follow.
int RunProgram(int argc, char** argv);
