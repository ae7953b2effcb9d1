// Raising the calling thread to the highest scheduling priority it is allowed.
#pragma once

// Asks for the highest non-real-time priority the process may give the calling thread; goes on
// quietly at its present priority when refused.
void thread_raise_priority();
