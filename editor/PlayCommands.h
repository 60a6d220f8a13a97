#pragma once
// The form's play commands beside Play Song and "Play one Track" in the Play menu: Play Song
// from Here (Shift+F5), Play Track from Here (Shift+F6), Play Selection (F7) and the Loop check
// mark (Ctrl+L), off at the start and kept while the window is open. And Space, the players' key:
// it starts Play Song from the edit point when nothing plays and stops whatever plays. Tone
// Length and Tone Multiplier keep it for their text, and a push button with the focus keeps it
// to be pressed from the keyboard.

#include <QStringList>

class MainWindow;

void AddPlayCommands(MainWindow& window);

// The keys that no menu shows, for the help: the keys, a tab, what they do.
QStringList PlayKeysHelpLines();
