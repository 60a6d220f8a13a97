#pragma once
// The language of the editor's texts: its own translation (share/qmv-editor/translations beside
// the program's bin folder, as built and as installed) and Qt's own for its standard buttons and
// dialogs, both for the user's language. The language is the system locale's, where the
// LANGUAGE list of the environment comes first; a C or POSIX locale keeps the texts as written.
// Reading the environment, not the C library's locale, needs no generated locale.

#include <QLocale>
#include <QString>

// The locale whose language the texts are shown in; the C locale for the texts as written.
QLocale InterfaceLocale();

// The folder of the editor's .qm files.
QString TranslationsFolder();

// Installs the translators for locale into the application; true when the editor's own was
// found (English, the texts as written, needs none and gives false).
bool InstallTranslations(const QLocale& locale);
