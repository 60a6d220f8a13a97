#pragma once

#include <QString>

// The caption of the editor's window and of the boxes it shows.
inline QString WindowTitle() {
    return QStringLiteral("Q-MV Soundfile Editor");
}
