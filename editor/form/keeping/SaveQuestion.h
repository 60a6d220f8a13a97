#pragma once
// The one question before unsaved work would be lost: the window closing, or a load, a recent
// song, a dropped song or an import replacing the song. While the song differs from the file
// last loaded or saved it asks "Save changes to the song?". Save saves as the plain save does;
// Discard lets the song go; Cancel, or closing the question, keeps it.

class QWidget;
class TForm1;

// True when form's song may go: it has no unsaved changes, the user discarded them, or a save went
// through. False for Cancel, and for a save that was cancelled or failed (its error shown), so
// that everything stays as it was. The question is a child of parent.
bool AskToSaveChanges(TForm1& form, QWidget* parent);
