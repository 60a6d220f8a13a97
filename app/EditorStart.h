#pragma once
// What the editor does once its window is up: keeps the song's work when the session ends,
// loads the song of the command line as Load From File does (a damaged file shows its error and
// changes nothing), then offers the recovery copies of editors that ended without saving.

#include <optional>
#include <string>

class MainWindow;

void StartEditor(MainWindow& window, const std::optional<std::string>& song);
