#pragma once
// The end of the desktop session and the system's requests to end (SIGTERM, SIGHUP): the
// open library and the ledger are saved as "存盘退出" saves them.
class TMainFrm;

// Connects the session manager's request to save, and makes SIGTERM and SIGHUP run the
// frame's save-and-exit command on the user-interface thread, once the dialogs open at that
// moment are closed as if cancelled. Call once, with the frame that lives for the rest of
// the run.
void InstallSessionEndHandlers(TMainFrm* frame);
// What SIGTERM and SIGHUP start: closes the dialog in front (as cancelled) until none is
// left, then runs the frame's save-and-exit command. Deleted documents' files stay held, for
// the library's next open to end: ending them may ask the user, who may not be there.
void EndOnRequest(TMainFrm* frame);
