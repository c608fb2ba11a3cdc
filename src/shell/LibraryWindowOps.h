#pragma once
// Ending the library window from the shell.

// Closes the library window through its own close handling (it saves when SaveOnClose,
// releases CurCodeList and clears TxtFrm). True when no library window is left; false when
// the window stayed open because its library could not be saved (it has said so).
bool CloseLibraryWindow();
// Destroys the library window without its close handling and clears TxtFrm; the caller has
// already saved and released the open library.
void DestroyLibraryWindow();
// Whether leaving the open library without saving would lose something: its records differ
// from those its library file holds (also when that file cannot be read). False with no
// library open.
bool OpenLibraryUnsaved();
