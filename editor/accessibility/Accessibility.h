#pragma once
// The editor's own answers to a screen reader, for the widgets whose meaning Qt cannot know:
// the song grid (GridAccessible.h), the dialogs' other tables (TableAccessible.h), the
// on-screen keys (KeyAccessible.h) and the sound pictures; and the notices,
// which announce themselves when they show a new text.

class QLabel;

// Installs the accessible interfaces of the grid and the keys, once a process.
void InstallEditorAccessibility();

// Tells a screen reader that notice has just shown its text: an alert with the new name.
void AnnounceNotice(QLabel* notice);
