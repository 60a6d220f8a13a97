#include "ErrorTexts.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <vector>

namespace {

// One shape of message: its English text, where %1, %2, ... stand for the parts that vary, and
// what each part is, a letter each: 'n' a number, 't' a text (a file name, a system error text),
// 'r' a reason, which may itself be a message of a known shape and is then translated in turn.
struct TShape {
    const char* Text;
    const char* Parts;
};

// The longer of two shapes that begin alike comes first.
constexpr TShape Shapes[] = {
    // Reading and writing files.
    {QT_TRANSLATE_NOOP("ErrorTexts", "%1 is not a regular file"), "t"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "%1 is larger than %2 MB"), "tn"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "cannot read '%1': %2"), "tt"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "cannot write '%1': %2"), "tr"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "Unable to write to %1"), "t"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "'%1' is not a valid integer value"), "t"},
    // Songs.
    {QT_TRANSLATE_NOOP("ErrorTexts",
                       "%1 is not a song of the Q-MV Soundfile Editor (it looks like Sun audio)"),
     "t"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "%1 is not a song of the Q-MV Soundfile Editor"), "t"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "%1 cannot be read: %2"), "tt"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "%1: pattern_%2, value %3: %4"), "tnnr"},
    // MIDI files.
    {QT_TRANSLATE_NOOP("ErrorTexts",
                       "it is not a Standard MIDI File: it does not begin with \"MThd\""),
     ""},
    {QT_TRANSLATE_NOOP("ErrorTexts", "the file ends within the head of a chunk at byte %1"), "n"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "the chunk at byte %1 is longer than the file"), "n"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "the header chunk holds %1 bytes, fewer than the 6 it needs"),
     "n"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "it is of format %1; only formats 0 and 1 hold one song"),
     "n"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "its header gives no ticks to count time in"), ""},
    {QT_TRANSLATE_NOOP("ErrorTexts", "its header counts %1 tracks, but the file holds %2"), "nn"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "track %1: %2"), "nr"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "an event runs past the end of its track"), ""},
    {QT_TRANSLATE_NOOP("ErrorTexts",
                       "a variable-length number at byte %1 is longer than four bytes"),
     "n"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "a running status at byte %1 with no status before it"), "n"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "byte %1 holds the status %2, which a file cannot hold"),
     "nt"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "the data byte at byte %1 has its top bit set"), "n"},
    // The recovery copy's folder.
    {QT_TRANSLATE_NOOP("ErrorTexts", "cannot make the folder %1 private: %2"), "tt"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "cannot make the folder %1: %2"), "tt"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "%1 is not a folder"), "t"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "%1 belongs to another user"), "t"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "cannot make a new copy in %1"), "t"},
    // Sound files.
    {QT_TRANSLATE_NOOP("ErrorTexts", "this machine's sound library (libsndfile) has no %1 encoder"),
     "t"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "cannot resample the sound: %1"), "t"},
    {QT_TRANSLATE_NOOP("ErrorTexts", "%1 holds at most %2 channels"), "tn"},
};

// A shape as a pattern of the whole message, each %N a group of its kind.
struct TMatcher {
    QRegularExpression Pattern;
    const TShape* Shape;
    // The N of each group, in the order the groups stand.
    std::vector<int> Numbers;
};

TMatcher MatcherOf(const TShape& shape) {
    static const QRegularExpression placeholder(QStringLiteral("%([1-9])"));
    TMatcher matcher{{}, &shape, {}};
    const QString text = QString::fromUtf8(shape.Text);
    QString pattern;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& part : placeholder.globalMatch(text)) {
        pattern += QRegularExpression::escape(text.mid(from, part.capturedStart() - from));
        const int number = part.captured(1).toInt();
        matcher.Numbers.push_back(number);
        pattern +=
            shape.Parts[number - 1] == 'n' ? QStringLiteral("(\\d+)") : QStringLiteral("(.+)");
        from = part.capturedEnd();
    }
    pattern += QRegularExpression::escape(text.mid(from));
    matcher.Pattern.setPattern(QRegularExpression::anchoredPattern(pattern));
    matcher.Pattern.setPatternOptions(QRegularExpression::DotMatchesEverythingOption);
    return matcher;
}

const std::vector<TMatcher>& Matchers() {
    static const std::vector<TMatcher> matchers = [] {
        std::vector<TMatcher> made;
        for (const TShape& shape : Shapes) {
            made.push_back(MatcherOf(shape));
        }
        return made;
    }();
    return matchers;
}

// text with each %N replaced by parts[N - 1] in one pass, so that a part holding "%2" stays.
QString Filled(const QString& text, const QStringList& parts) {
    QString filled;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int number = i + 1 < text.size() ? text[i + 1].digitValue() : -1;
        if (text[i] == u'%' && number >= 1 && number <= parts.size()) {
            filled += parts[number - 1];
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

QString Translated(const QString& message) {
    for (const TMatcher& matcher : Matchers()) {
        const QRegularExpressionMatch match = matcher.Pattern.match(message);
        if (!match.hasMatch()) {
            continue;
        }
        QStringList parts(static_cast<qsizetype>(matcher.Numbers.size()));
        for (std::size_t group = 0; group < matcher.Numbers.size(); ++group) {
            const int number = matcher.Numbers[group];
            const QString part = match.captured(static_cast<int>(group) + 1);
            parts[number - 1] = matcher.Shape->Parts[number - 1] == 'r' ? Translated(part) : part;
        }
        return Filled(QCoreApplication::translate("ErrorTexts", matcher.Shape->Text), parts);
    }
    return message;
}

} // namespace

QString ErrorText(const std::string& message) {
    return Translated(QString::fromStdString(message));
}
