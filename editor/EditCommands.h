#pragma once
// The form's edit commands in the window's menus: Save beside "Save to File...", Undo and Redo
// at the head of Edit, "End the Track Here" after "Clear Song"; and the song's modified state in
// the window's title (shown as a mark after the caption while the song is unsaved).

class MainWindow;

void AddEditCommands(MainWindow& window);

// The block commands of the form in the Edit menu: cut, copy, paste, delete and select all, the
// steps made and removed, and Transpose.
void AddBlockCommands(MainWindow& window);
