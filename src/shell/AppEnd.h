#pragma once
// Telling the application to end. The running program leaves its event loop; tests install
// a handler of their own and look at the request instead.
#include <functional>

void EndApplication();
bool EndApplicationRequested();
// Replaces QCoreApplication::exit(0) with handler (an empty one: back to the default).
void SetEndApplicationHandler(std::function<void()> handler);
void ResetEndApplicationRequest();
