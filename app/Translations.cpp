/*
 * Chooses the interface locale and loads up to two translators for it, each independent of the
 * other. The application object must exist first, as it owns the translators and gives the
 * program's folder.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

QLocale InterfaceLocale() {
    const QLocale system = QLocale::system();
    // As gettext does: the C locale turns translation off, whatever LANGUAGE says.
    if (system.language() == QLocale::C) {
        return QLocale::c();
    }
    return system;
}

QString TranslationsFolder() {
    // For a program in /usr/bin this is /usr/bin/../share/qmv-editor/translations; the ".." stays
    // in the path.
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("../share/qmv-editor/translations"));
}

bool InstallTranslations(const QLocale& locale) {
    if (locale.language() == QLocale::C) {
        return false;
    }
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
    } else {
        delete qt;
    }
    // Installed after Qt's, so that it is asked first.
    auto* own = new QTranslator(QCoreApplication::instance());
    if (own->load(locale, QStringLiteral("qmv-editor"), QStringLiteral("_"),
                  TranslationsFolder())) {
        QCoreApplication::installTranslator(own);
        return true;
    }
    // False speaks for the editor's own texts alone: Qt's translator may still be installed.
    delete own;
    return false;
}
