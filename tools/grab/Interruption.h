#pragma once
#include <string>

// Ctrl-C (SIGINT) and SIGTERM, taken by a thread of their own. The first asks the tool to stop: it looks at
// `interruption_requested` between its steps, and ends the acquisition as a consumer should. The second ends the
// tool at once, with status 130, and removes the frame file being written.
namespace qrv_grab {

// Blocks both signals in the calling thread, and so in every thread started after it (the producer's too), and
// starts the thread that waits for them: the first call of main.
void watch_for_interruption();

bool interruption_requested();

// The temporary file that the second signal removes; empty for none.
void set_file_in_progress(const std::string& path);

} // namespace qrv_grab
