// Every text of the main window fits its control, measured with the font each control actually
// resolves to and the margins its style draws within. CTest runs this program once for every
// font configuration and scale factor the window must look right in; QMV_WINDOW_FAMILY, where
// set, names the family the window font must resolve to.

#include "EditorTestSupport.h"

#include "NoteTable.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>

#include <cstdlib>
#include <iostream>

namespace {

int TextWidth(const QWidget* widget, const QString& text) {
    return widget->fontMetrics().horizontalAdvance(text);
}

QString Describe(const QWidget* widget) {
    return QStringLiteral("%1 \"%2\"")
        .arg(widget->metaObject()->className(), widget->property("text").toString());
}

// Where a push button or a radio button draws its caption.
QRect CaptionRect(QAbstractButton* button, QStyle::SubElement element) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(element, &option, button);
}

// The room for text inside a line edit: its contents less the fixed margin it keeps on both
// sides of the text.
QSize LineEditTextRoom(const QLineEdit* edit) {
    const int sideMargin = 2;
    const QRect room = edit->contentsRect().marginsRemoved(edit->textMargins());
    return {room.width() - 2 * sideMargin, room.height()};
}

} // namespace

class TextFitTest : public EditorTest {};

TEST_F(TextFitTest, WindowFontResolvesToTheExpectedFamily) {
    const QFontInfo resolved(FForm->font());
    std::cout << "window font: " << resolved.family().toStdString() << ", " << resolved.pixelSize()
              << " px\n";
    EXPECT_EQ(FForm->font().family(), "MS Sans Serif");
    if (const char* family = std::getenv("QMV_WINDOW_FAMILY")) {
        EXPECT_EQ(resolved.family(), family);
    }
    // The bitmap font of the layout was 11 pixels high; a legible stand-in is not much smaller.
    EXPECT_GE(resolved.pixelSize(), 8);
    EXPECT_LE(resolved.pixelSize(), 11);
}

TEST_F(TextFitTest, ButtonCaptionsFitInsideTheButtonMargins) {
    const auto buttons = FForm->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(buttons.size(), 6);
    if (std::getenv("QMV_TEST_LANGUAGE") != nullptr) {
        EXPECT_NE(FForm->Button2->text(), "Save to File") << "the captions are translated";
    }
    for (QPushButton* button : buttons) {
        const QRect room = CaptionRect(button, QStyle::SE_PushButtonContents);
        EXPECT_LE(TextWidth(button, button->text()), room.width())
            << Describe(button).toStdString();
        EXPECT_LE(button->fontMetrics().height(), room.height()) << Describe(button).toStdString();
    }
}

TEST_F(TextFitTest, RadioButtonCaptionsFitInsideTheGroup) {
    TRadioGroup* group = FForm->RadioGroup1;
    EXPECT_TRUE(group->title().isEmpty()) << "a title would need its own room";
    // Within the frame line that the style draws around the group.
    const int frame = group->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, group);
    const QRect inside = group->rect().adjusted(frame, frame, -frame, -frame);
    // Plain, muted and soloed.
    for (int i = 0; i < 3 * group->ItemCount(); ++i) {
        if (i % group->ItemCount() == 0 && i > 0) {
            for (int t = 0; t < group->ItemCount(); ++t) {
                group->SetItemIndex(t);
                if (i == group->ItemCount()) {
                    FForm->MuteTrackClick(nullptr);
                } else {
                    FForm->SoloTrackClick(nullptr);
                }
            }
        }
        QRadioButton* item = group->Item(i % group->ItemCount());
        const std::string name = Describe(item).toStdString();
        const QRect room = CaptionRect(item, QStyle::SE_RadioButtonContents);
        EXPECT_LE(TextWidth(item, item->text()), room.width()) << name;
        EXPECT_LE(item->fontMetrics().height(), room.height()) << name;
        // The caption as drawn, centred in the row, stays inside the group's frame.
        const int height = item->fontMetrics().height();
        const QRect text(room.left(), room.center().y() - height / 2, TextWidth(item, item->text()),
                         height);
        EXPECT_TRUE(inside.contains(text.translated(item->pos()))) << name;
    }
}

TEST_F(TextFitTest, LabelsHoldTheirTextAndKeepClearOfOtherControls) {
    // The edit point and the play position at their widest.
    FForm->Label25->SetCaption(QStringLiteral("255"));
    FForm->Label29->SetCaption(QStringLiteral("248"));
    // Space to the right of a caption, so that it never touches the control it names.
    const int gap = 2;
    QList<QLabel*> labels;
    // Those of the window and of its white keys, not those of the file dialogs.
    for (QLabel* label : FForm->findChildren<QLabel*>()) {
        if (label->window() == FWindow.get()) {
            labels << label;
        }
    }
    ASSERT_EQ(labels.size(), 6 + 24);
    for (QLabel* label : labels) {
        const std::string name = Describe(label).toStdString();
        const QFontMetrics metrics = label->fontMetrics();
        EXPECT_GE(label->width(), metrics.horizontalAdvance(label->text())) << name;
        EXPECT_GE(label->height(), metrics.height()) << name;
        QWidget* parent = label->parentWidget();
        EXPECT_TRUE(parent->rect().contains(label->geometry())) << name << " inside its parent";
        // A key's label stands on its key; every other control of the window is off limits.
        const QRect text(label->mapTo(FForm, QPoint(0, 0)),
                         QSize(label->width() + gap, label->height()));
        for (QWidget* other : FForm->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == label || other == parent || !other->isVisible()) {
                continue;
            }
            EXPECT_FALSE(text.intersects(other->geometry()))
                << name << " runs into " << Describe(other).toStdString();
        }
    }
}

TEST_F(TextFitTest, GridTextsFitTheirCells) {
    TStringGrid* grid = FForm->StringGrid1;
    // The item delegate keeps a margin on both sides of a cell's text.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const QFontMetrics metrics = grid->fontMetrics();
    QStringList cellTexts = {QStringLiteral("255")};
    for (std::string_view name : NoteNames) {
        cellTexts << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    for (const QString& text : cellTexts) {
        EXPECT_LE(metrics.horizontalAdvance(text) + 2 * margin, grid->columnWidth(1))
            << text.toStdString();
    }
    EXPECT_LE(metrics.height(), grid->rowHeight(0));

    QHeaderView* header = grid->horizontalHeader();
    for (int column : {1, 11, 101, 249}) {
        const QString text = grid->Cells(column, 0);
        QStyleOptionHeader option;
        option.initFrom(header);
        option.rect = QRect(0, 0, header->sectionSize(column), header->height());
        option.text = text;
        option.section = column;
        const QRect room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
        EXPECT_LE(header->fontMetrics().horizontalAdvance(text), room.width())
            << "step number " << text.toStdString();
        EXPECT_LE(header->fontMetrics().height(), room.height());
    }
}

TEST_F(TextFitTest, EditBoxesShowTheirValuesWhole) {
    struct EditCase {
        const char* Name;
        QLineEdit* Edit;
        QString Text;
    };
    QLineEdit* spinText = FForm->CSpinEdit1->findChild<QLineEdit*>();
    ASSERT_NE(spinText, nullptr);
    for (const EditCase& c : {EditCase{"Edit1", FForm->Edit1, FForm->Edit1->text()},
                              EditCase{"Edit1", FForm->Edit1, QStringLiteral("9999")},
                              EditCase{"CSpinEdit1", spinText, spinText->text()},
                              EditCase{"CSpinEdit1", spinText, QStringLiteral("-100")}}) {
        const QSize room = LineEditTextRoom(c.Edit);
        EXPECT_LE(TextWidth(c.Edit, c.Text), room.width())
            << c.Name << " \"" << c.Text.toStdString() << '"';
        EXPECT_LE(c.Edit->fontMetrics().height(), room.height()) << c.Name;
    }
}
