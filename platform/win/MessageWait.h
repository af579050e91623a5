#pragma once
// Waiting for the next message of the program.
namespace win {

// Returns once at least one event has arrived for the program, at once when one is waiting
// already. Unlike the system's call of that name it also dispatches what arrived (one round of the
// event loop), so that the windows keep painting and answering while a caller waits in a loop.
void WaitMessage();

} // namespace win
