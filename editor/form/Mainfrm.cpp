/*
 * Builds the main window, defines the song state that lives at module level, and handles cell
 * selection, clearing and closing. The constructor creates the widgets first, then the tab order
 * and commands that refer to them, then empties the song, and attaches recovery and playback last.
 * Selecting a grid cell sets the edit point and the track, which note entry then uses. The song
 * store and the grid are written side by side, since the grid is never read back. Button handlers
 * run through RunHandler, so an exception does not escape into Qt.
 */
#include "Mainfrm.h"

#include "HandlerGuard.h"
#include "SongHistory.h"
#include "SongRecovery.h"
#include "SpaceKey.h"
#include "ToneGenLayout.h"
#include "WindowFont.h"
#include "WindowTitle.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPalette>

TSongPatterns SongPatterns{};
TrackSounds SongSounds{};
std::uint8_t EditPoint = 0;
std::uint8_t StopRequested = 0;

namespace {

QPushButton* MakeButton(const QString& caption, const QRect& geometry, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    // An auto-default button would react to Enter when it stands in a dialog.
    button->setAutoDefault(false);
    return button;
}

TLabel* MakeLabel(const QString& caption, const QPoint& at, QWidget* parent) {
    auto* label = new TLabel(caption, parent);
    label->move(at);
    return label;
}

} // namespace

// The order of the calls matters: SetTabOrder needs the keys and controls, and FormCreate needs
// the grid. FormCreate is called directly here, not through the history as in Button4Click, so the
// first emptying is not recorded there as a step.
TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setWindowTitle(WindowTitle());
    setFont(WindowFont());
    QPalette colours = palette();
    // Gives the window the colour of button faces; a child widget would not paint this background
    // without the auto-fill below.
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);
    resize(ClientWidth, ClientHeight);
    move(247, 245);

    CreateKeyboard();
    CreateControls();
    CreateToneGen();
    SetTabOrder();
    CreateEditCommands();
    CreateBlockCommands();
    FormCreate(this);
    Recovery = std::make_unique<TSongRecovery>(*this);
    SongPlayer1 = new SongPlayer(SongPatterns, SongSounds, this);
    // Play Song marks the whole column, as its step belongs to no single track, and leaves the
    // painting to the normal repaint.
    SongPlayer1->OnStep = [this](int step) { ShowPlayStep(step, -1, false); };
    new TSpaceKey(*this);
    // Changing the track toggles two buttons, the old one off and the new one on, so ShowEditPoint
    // can run twice for one change and must bear repeating. The signals are connected after the
    // setup, which is why the first mark is drawn by the call at the end.
    for (int i = 0; i < RadioGroup1->ItemCount(); ++i) {
        connect(RadioGroup1->Item(i), &QRadioButton::toggled, this, [this] { ShowEditPoint(); });
    }
    RadioGroup1->OnItemDoubleClick = [this](int) {
        RunHandler([this] { TrackSoundClick(RadioGroup1); });
    };
    ShowEditPoint();
}

// Defined here because the unique_ptr to TSongRecovery needs the complete type to delete it, and
// the header just declares that class.
TForm1::~TForm1() = default;

void TForm1::CreateControls() {
    // One row more than there are tracks: row 0 holds the step numbers.
    StringGrid1 = new TStringGrid(SongLength, TrackCount + 1, this);
    StringGrid1->setGeometry(80, 64, 961, 185);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(64);
    StringGrid1->horizontalHeader()->setFixedHeight(24);
    StringGrid1->verticalHeader()->setDefaultSectionSize(24);
    // The initial current cell is set before the handler is attached, so it moves nothing.
    StringGrid1->SetCurrentCell(1, 1);
    StringGrid1->RowTitles = {tr("Front"), tr("Rear"), tr("Left"), tr("Right")};
    // Compares the cell's text, so it depends on the texts written into the grid: FormCreate's
    // "255" is spoken as "end", while a note's name passes unchanged.
    StringGrid1->SpokenText = [](const QString& shown) {
        if (shown == QLatin1String("0")) {
            return tr("rest");
        }
        if (shown == QLatin1String("255")) {
            return tr("end");
        }
        return shown;
    };
    // RunHandler calls the handler before it returns, so CanSelect is filled in time. If the
    // handler throws first, CanSelect keeps the value it came with.
    StringGrid1->OnSelectCell = [this](QObject* Sender, int ACol, int ARow, bool& CanSelect) {
        RunHandler([&] { StringGrid1SelectCell(Sender, ACol, ARow, CanSelect); });
    };

    RadioGroup1 = new TRadioGroup({tr("Front"), tr("Rear"), tr("Left"), tr("Right")}, this);
    RadioGroup1->setGeometry(8, 88, 65, 105);
    RadioGroup1->SetItemIndex(0);

    Label24 = MakeLabel(tr("Current Edit Point:"), {88, 24}, this);
    Label25 = MakeLabel(QStringLiteral("0"), {184, 24}, this);
    Label28 = MakeLabel(tr("PlayPos:"), {88, 40}, this);
    Label29 = MakeLabel(QStringLiteral("0"), {184, 40}, this);

    Button1 = MakeButton(tr("Pause"), {400, 576, 329, 33}, this);
    Label26 = MakeLabel(tr("Tone Length:"), {80, 584}, this);
    Edit1 = new QLineEdit(QStringLiteral("512"), this);
    Edit1->setGeometry(160, 582, 49, 21);
    Button2 = MakeButton(tr("Save to File"), {960, 16, 75, 25}, this);
    Button3 = MakeButton(tr("Load From File"), {856, 16, 81, 25}, this);
    Button4 = MakeButton(tr("Clear Song"), {760, 16, 75, 25}, this);
    Label27 = MakeLabel(tr("Tone Multiplier"), {896, 584}, this);
    CSpinEdit1 = new TCSpinEdit(this);
    CSpinEdit1->setGeometry(976, 576, 65, 22);
    // The captions name their boxes for a screen reader.
    Label26->setBuddy(Edit1);
    Label27->setBuddy(CSpinEdit1);
    Button6 = MakeButton(tr("Play one Track"), {88, 264, 75, 25}, this);
    Button7 = MakeButton(tr("Stop"), {192, 264, 75, 25}, this);

    SaveDialog1 = new QFileDialog(this, QString(), QString(), tr("Q-MV Sounds (*.snd)"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    OpenDialog1 = new QFileDialog(this, QString(), QString(), tr("Q-MV Sound Files (*.snd)"));
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    // The chosen file need not exist: loading a missing file is reported like any bad file.
    OpenDialog1->setFileMode(QFileDialog::AnyFile);
    for (QFileDialog* dialog : {SaveDialog1, OpenDialog1}) {
        // A name typed without a suffix gets this one: "tune" becomes "tune.snd".
        dialog->setDefaultSuffix(QStringLiteral("snd"));
        // Qt's own dialog, so that it behaves alike everywhere and can be driven by tests.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        // Accepting an existing file name brings no overwrite question from the dialog.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->setOption(QFileDialog::HideNameFilterDetails);
    }

    // Passes the button itself as Sender. The outer lambda copies the button and handler because
    // bind's parameters are gone by the time of a click; naming the form as context ends the
    // connection with the form.
    const auto bind = [this](QPushButton* button, void (TForm1::*handler)(QObject*)) {
        connect(button, &QPushButton::clicked, this,
                [this, button, handler] { RunHandler([&] { (this->*handler)(button); }); });
    };
    bind(Button1, &TForm1::Button1Click);
    bind(Button2, &TForm1::Button2Click);
    bind(Button3, &TForm1::Button3Click);
    bind(Button4, &TForm1::Button4Click);
    bind(Button6, &TForm1::Button6Click);
    bind(Button7, &TForm1::Button7Click);
}

void TForm1::CreateToneGen() {
    ToneGen1 = std::make_unique<TToneGen>(nullptr);
    ApplyToneGen1Layout(*ToneGen1);
}

void TForm1::SetTabOrder() {
    QWidget* order[] = {StringGrid1,
                        RadioGroup1->Item(0),
                        RadioGroup1->Item(1),
                        RadioGroup1->Item(2),
                        RadioGroup1->Item(3),
                        Button1,
                        Edit1,
                        Button2,
                        Button3,
                        Button4,
                        CSpinEdit1,
                        Button6,
                        Button7};
    // Each call places the second widget right after the first, so the pairs must be linked from
    // front to back for the chain to hold.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
    // Then the keyboard: one stop, the key that has it (StepKeyFocus).
    QWidget::setTabOrder(Button7, Key(1));
    // The last key's note is NoteCount - 1, as note 0 is the rest and has no key. Keys without a
    // Tab stop are linked too, so the stop keeps its place in the order when StepKeyFocus moves
    // it.
    for (int i = 2; i <= NoteCount - 1; ++i) {
        QWidget::setTabOrder(Key(i - 1), Key(i));
    }
    StringGrid1->setFocus(Qt::OtherFocusReason);
}

// Step i is shown in column i + 1, because column 0 holds the row titles. Clearing covers the
// first SongLength steps of the store and leaves the edit point, the tracks' sounds and the tone
// length as they are.
void TForm1::FormCreate(QObject*) {
    for (int i = 0; i < SongLength; ++i) {
        StringGrid1->SetCells(i + 1, 0, QString::number(i));
        for (int row = 1; row <= TrackCount; ++row) {
            StringGrid1->SetCells(i + 1, row, QStringLiteral("255"));
        }
        for (auto& track : SongPatterns) {
            track[static_cast<std::size_t>(i)] = EndMark;
        }
    }
}

void TForm1::Button4Click(QObject* Sender) {
    // The change is made inside the callback so that the history can record it as one step.
    History->Record(tr("Clear Song"), [&] { FormCreate(Sender); });
}

void TForm1::StringGrid1SelectCell(QObject*, int ACol, int ARow, bool& CanSelect) {
    // Column 0 belongs to no step: standing there, a typed note would go nowhere.
    if (ACol < 1) {
        CanSelect = false;
        return;
    }
    // Columns and rows are one ahead of steps and tracks: column 5, row 2 gives step 4 and radio
    // item 1, "Rear".
    Label25->SetCaption(QString::number(ACol - 1));
    // Must be set before the radio group changes, because the toggled signals call ShowEditPoint,
    // which marks the cell at EditPoint.
    EditPoint = static_cast<std::uint8_t>(ACol - 1);
    RadioGroup1->SetItemIndex(ARow - 1);
    CanSelect = true;
    // Needed for a move within the same row, which toggles no radio button.
    ShowEditPoint();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The close question has let the window close: the song is saved or its changes discarded.
    Recovery->WindowClosed();
    // A track preview handles window events between its steps, so it may be waiting further up the
    // call stack. It cannot be ended from here, just asked to stop at its next step; the song
    // player is stopped directly.
    StopRequested = 1;
    SongPlayer1->Stop();
    QWidget::closeEvent(event);
}
