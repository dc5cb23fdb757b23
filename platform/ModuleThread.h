#pragma once

#include <functional>

// Windows: runs work on a new thread that keeps this module loaded until the work is done, so that
// nobody has to wait for the thread. A host may unload the plug-in as soon as its last instance is
// gone, and a module that waits for one of its own threads while it unloads never finishes: Windows
// unloads under a lock that every ending thread needs too. False when no thread could be started;
// the work has not run then. (Linux unloads without that lock, and its callers join their threads.)
bool startThreadHoldingThisModule (std::function<void()> work);
