#pragma once
// The songs last loaded or saved, newest first, and the folder of the file last chosen in a
// dialog, kept with QSettings in ~/.config/qmv-editor/ ($XDG_CONFIG_HOME), so that every editor
// running shares them. Each call reads or writes the settings anew.

#include <QString>
#include <QStringList>

class QMenu;
class TForm1;

// Songs the list keeps.
inline constexpr int RecentFileLimit = 10;

QStringList RecentFiles();
// Puts path first, once, dropping the oldest beyond the limit.
void AddRecentFile(const QString& path);
void RemoveRecentFile(const QString& path);
void ClearRecentFiles();

// The folder of the last file chosen in a file dialog; empty before the first.
QString LastFolder();
void SetLastFolder(const QString& folder);

// Fills menu, whenever it is about to show, with the recent files (choosing one loads it into
// form as Load From File does, after the question of unsaved changes; a file that no longer
// exists is said and taken off the list)
// and "Clear Menu" at its end.
void FillRecentMenu(QMenu& menu, TForm1& form);
