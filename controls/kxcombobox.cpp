/*
 * Joins an edit field and a list box into one control, with the list either below the edit or in a
 * separate drop-down panel. The list holds the items, selection and checks, and the edit mirrors
 * them through SetEditQuiet. SetStyle moves the list between the two homes, and SetDroppedDown is
 * the path for opening and closing the panel, apart from the destructor's own cleanup. A count
 * shared by all combo boxes delays restoring hints until the last open list has closed.
 */
#include "kxcombobox.h"

#include "itemtip.h"

#include <QApplication>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

namespace {
int gOpenDropDowns = 0; // hints stay cleared while any drop-down list is open
}

TKXComboBox::TKXComboBox(QWidget* parent)
    : QWidget(parent) {
    FCheckBoxEditColor = palette().color(QPalette::Button);
    FPanelEdit = new TKXComboPanelEdit(this);
    FEdit = new TKXComboEdit(this, FPanelEdit);
    // Focus given to the combo box goes to the edit, and the list refuses focus, so typing
    // continues in the edit while the list is in use.
    setFocusProxy(FEdit);
    setFocusPolicy(Qt::StrongFocus);
    FListBox = new TKXListBox(this);
    FListBox->setObjectName(QStringLiteral("ListBox"));
    FListBox->setFocusPolicy(Qt::NoFocus);
    FListBox->SetHost(this, this);
    // Handlers receive the combo box as the sender instead of the inner list, and a start text cut
    // to 64 characters. Without a handler the request is dropped.
    FListBox->OnNeedData = [this](TKXListBox*, const QString& start, int direction, int insertAt) {
        if (OnNeedData) OnNeedData(this, start.left(64), direction, insertAt);
    };
    FListBox->OnSynonymCheck = [this](TKXListBox*, const QString& text, bool& synonym) {
        if (OnSynonymCheck) OnSynonymCheck(this, text, synonym);
    };
    FKeyTimer.setSingleShot(true);
    FKeyTimer.setInterval(KeyPauseMs);
    connect(&FKeyTimer, &QTimer::timeout, this, &TKXComboBox::KeyPauseFired);
    connect(FEdit, &QLineEdit::textEdited, this, &TKXComboBox::EditTextEdited);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // Switching to another program closes the list too. The call returns at once when
                // the list is already closed.
                if (state != Qt::ApplicationActive) SetDroppedDown(false);
            });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SetStyle(kxcsSimple);
}

TKXComboBox::~TKXComboBox() {
    FEdit->Detach();
    // The close is done by hand because SetDroppedDown would call OnDropDownClose and perhaps
    // OnChange from a combo box that is being destroyed. The shared count must still come down, or
    // hints would stay cleared for the other combo boxes.
    if (FDroppedDown) {
        FDroppedDown = false;
        --gOpenDropDowns;
        window()->removeEventFilter(this);
        RestoreHints();
    }
    // The list lives in the drop panel while it is open; it goes with us either way.
    delete FListBox;
    FListBox = nullptr;
}

int TKXComboBox::EditHeight() const {
    return fontMetrics().height() + 8;
}

QSize TKXComboBox::sizeHint() const {
    const int h =
        FStyle == kxcsSimple ? EditHeight() + 6 * FListBox->RowHeight() + 4 : EditHeight();
    return QSize(160, h);
}

QSize TKXComboBox::minimumSizeHint() const {
    return QSize(40, EditHeight());
}

void TKXComboBox::SetStyle(TKXComboStyle value) {
    // A template field is held to the drop-down style, whatever style is asked for.
    if (FTemplateField) value = kxcsDropDown;
    // Closing comes before the style changes, while the list and panel are still arranged as they
    // were when opened.
    SetDroppedDown(false);
    FStyle = value;
    if (value == kxcsDropDown) {
        // Panel and button are made on the first use of this style and kept afterwards, so their
        // signals are connected once however often the style changes.
        if (!FDropPanel) {
            FDropPanel = std::make_unique<TKXDropPanel>();
            FDropPanel->Owner = this;
            FDropPanel->OnOutsidePress = [this] { SetDroppedDown(false); };
            connect(FDropPanel->OkButton(), &QPushButton::clicked, this,
                    [this] { CloseChecks(true); });
            connect(FDropPanel->CancelButton(), &QPushButton::clicked, this,
                    [this] { CloseChecks(false); });
        }
        if (!FDropBtn) {
            FDropBtn = new TKXDropButton(FEdit);
            FDropBtn->OnPress = [this] {
                // The flag is true only while this call runs, which tells an opening by the button
                // from one made by other code.
                FOpenedByButton = true;
                SetDroppedDown(!FDroppedDown);
                FOpenedByButton = false;
            };
            FDropBtn->OnRelease = [this] { FEdit->setFocus(Qt::MouseFocusReason); };
        }
        FDropBtn->show();
        // The text margin keeps long text from running under the button, which lies inside the
        // edit.
        FEdit->setTextMargins(0, 0, TKXDropButton::ButtonWidth, 0);
        // The list stays a child of the panel for as long as this style lasts, open or closed.
        // setParent hides a widget, so show() is needed after it; the list then appears whenever
        // the panel does.
        FListBox->setParent(FDropPanel.get());
        FListBox->show();
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        if (FDropBtn) FDropBtn->hide();
        FEdit->setTextMargins(0, 0, 0, 0);
        FListBox->setParent(this);
        FListBox->show();
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    FEdit->setFrame(!FTemplateField && !CheckBoxes());
    updateGeometry();
    LayoutParts();
}

void TKXComboBox::SetTemplateField(bool value) {
    // Set before SetStyle, which reads it to force the style and to drop the frame. Turning the
    // flag off later leaves the drop-down style in place.
    FTemplateField = value;
    if (value) SetStyle(kxcsDropDown);
    FEdit->setFrame(!value && !CheckBoxes());
}

void TKXComboBox::LayoutParts() {
    const int eh = EditHeight();
    FPanelEdit->setGeometry(0, 0, width(), eh);
    const int inset = FPanelEdit->Framed() ? 2 : 0;
    // A framed panel takes 2 pixels on each side: in a 200-pixel combo box the edit starts at 2
    // and is 196 wide.
    FEdit->setGeometry(inset, inset, width() - 2 * inset, eh - 2 * inset);
    if (FDropBtn && FStyle == kxcsDropDown) {
        const int frame = FEdit->hasFrame() ? 2 : 0;
        // These are coordinates within the edit. The button sits against its right edge, inside
        // the edit's own frame when it has one.
        FDropBtn->setGeometry(FEdit->width() - TKXDropButton::ButtonWidth - frame, frame,
                              TKXDropButton::ButtonWidth, FEdit->height() - 2 * frame);
    }
    // In the drop-down style the list gets its size when it opens, since its height depends on the
    // rows to show then.
    if (FStyle == kxcsSimple) FListBox->setGeometry(0, eh, width(), std::max(0, height() - eh));
}

void TKXComboBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutParts();
}

void TKXComboBox::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) SetDroppedDown(false);
    if (event->type() == QEvent::EnabledChange && FDropBtn) FDropBtn->update();
    if (event->type() == QEvent::FontChange) {
        FEdit->setFont(font());
        // In the drop-down style the list belongs to the panel, which is created without a parent,
        // so it does not inherit the combo box's font and must be given it.
        FListBox->setFont(font());
        updateGeometry();
        LayoutParts();
    }
}

bool TKXComboBox::eventFilter(QObject* watched, QEvent* event) {
    // The form moving carries the combo box away from its open list.
    if (watched == window() && event->type() == QEvent::Move) SetDroppedDown(false);
    return QWidget::eventFilter(watched, event);
}

void TKXComboBox::SetListItemsOnly(bool value) {
    FListItemsOnly = value;
    // Check boxes require list items only, so giving up that rule turns them off as well.
    if (!value && CheckBoxes()) SetCheckBoxes(false);
}

void TKXComboBox::SetCheckBoxes(bool value) {
    // Closing first lets SetDroppedDown compare the checks and report a change while the old mode
    // still applies.
    SetDroppedDown(false);
    FListBox->SetCheckBoxes(value);
    if (value) {
        // Turning check boxes off again does not bring back the earlier values of these two
        // settings.
        FListItemsOnly = true;
        FAutoSelect = false;
    }
    FPanelEdit->SetFramed(value);
    FEdit->setFrame(!value && !FTemplateField);
    FEdit->setReadOnly(value); // shows the checked items; no caret, no typing
    UpdateEditColor();
    LayoutParts();
    if (value) SetEditQuiet(CheckedText());
}

void TKXComboBox::SetChecked(int i, bool value) {
    // Checking an item switches the combo box to list items only; unchecking leaves that setting
    // alone.
    if (value) SetListItemsOnly(true);
    FListBox->SetChecked(i, value);
}

void TKXComboBox::SetCheckBoxEditColor(const QColor& value) {
    FCheckBoxEditColor = value;
    UpdateEditColor();
}

void TKXComboBox::SetColor(const QColor& value) {
    FColor = value;
    QPalette pal = FListBox->palette();
    pal.setColor(QPalette::Base, value);
    FListBox->setPalette(pal);
    UpdateEditColor();
}

void TKXComboBox::UpdateEditColor() {
    QPalette pal = FEdit->palette();
    // With check boxes the edit takes their own colour. Otherwise it takes the colour given to
    // SetColor when that is valid, and failing that the palette's.
    const QColor base = CheckBoxes()       ? FCheckBoxEditColor
                        : FColor.isValid() ? FColor
                                           : palette().color(QPalette::Base);
    pal.setColor(QPalette::Base, base);
    FEdit->setPalette(pal);
}

void TKXComboBox::SetCaption(const QString& value) {
    FListBox->SetCaption(value);
    setAccessibleName(value);
    FEdit->setAccessibleName(value);
}

QString TKXComboBox::GetDynamicProperty(int PropertyID) const {
    return PropertyID == DynaPropCaption ? Caption() : QString();
}

void TKXComboBox::SetBlackColorMode(bool Value) {
    FListBox->SetBlackColorMode(Value);
    if (FDropBtn) {
        FDropBtn->BlackColorMode = Value;
        FDropBtn->update();
    }
}

void TKXComboBox::Invalidate() {
    update();
    FEdit->update();
    FPanelEdit->update();
    FListBox->viewport()->update();
    if (FDropBtn) FDropBtn->update();
    if (FDropPanel) FDropPanel->update();
}

void TKXComboBox::Clear() {
    FListBox->Clear();
    SetEditQuiet(QString());
    // The remembered search texts go too, so the next input is not compared with items that no
    // longer exist.
    FLastFound.clear();
    FLastInput.clear();
}

void TKXComboBox::SetEditQuiet(const QString& text) {
    FEdit->setText(text); // setText never raises textEdited, so no search runs
}

QString TKXComboBox::CheckedText() {
    QStringList parts;
    for (int i = 0; i < FListBox->Count(); ++i)
        if (FListBox->CheckedState(i) != Qt::Unchecked) parts.append(FListBox->DisplayText(i));
    QString text = parts.join(QStringLiteral(", "));
    if (OnCheckedText) OnCheckedText(this, int(parts.size()), text);
    return text;
}

void TKXComboBox::SetItemIndex(int value) {
    FListBox->SetItemIndex(value);
    if (TItemTip* tip = TItemTip::Instance(); tip && tip->ListBox() == FListBox) tip->Hide();
    // The index is read back from the list, which may not have accepted the value as given, so
    // edit and list agree.
    const int i = FListBox->ItemIndex();
    // With check boxes the edit shows all checked items and not the current row.
    const QString text = CheckBoxes() ? CheckedText() : FListBox->DisplayText(i);
    SetEditQuiet(text);
    FLastFound = text;
    FEdit->selectAll();
}

int TKXComboBox::SelectByID(const QString& AnID) {
    const int i = FListBox->SelectByID(AnID);
    // The result goes through SetItemIndex whatever it is, so the edit follows the list and does
    // not keep the text of an earlier selection.
    SetItemIndex(i);
    return i;
}

int TKXComboBox::SelectByIEN(qint64 AnIEN) {
    const int i = FListBox->SelectByIEN(AnIEN);
    SetItemIndex(i);
    return i;
}

int TKXComboBox::SetExactByIEN(qint64 AnIEN, const QString& AnItem) {
    const int i = FListBox->SetExactByIEN(AnIEN, AnItem);
    SetItemIndex(i);
    return i;
}

// ---- drop-down

void TKXComboBox::SetDroppedDown(bool value) {
    // Repeated calls stop here, which keeps the shared count and the window's event filter
    // balanced: one step up for each opening, one down for each closing.
    if (value == FDroppedDown) return;
    if (value) {
        if (FStyle != kxcsDropDown || !isEnabled() || !isVisible()) return;
        // Called before the rows are counted, so a handler can fill the list and have the panel
        // sized for it.
        if (OnDropDown) OnDropDown(this);
        const int count = FListBox->Count();
        // With a FDropDownCount of 8, a list of 5 items opens 5 rows high. A long list opens 8
        // high however few rows it holds now, and never below 3, as more can be loaded while
        // scrolling.
        const int rows = LongList() ? std::max(FDropDownCount, 3) : std::min(FDropDownCount, count);
        // Whole rows only: the list's frame is all the height beyond them, so no sliver of a
        // further row shows below the last one.
        const int listHeight = FListBox->HeightForRows(rows);
        const int buttons =
            CheckBoxes() ? std::max(CheckButtonsHeight, FDropPanel->OkButton()->sizeHint().height())
                         : 0;
        QPoint at = mapToGlobal(QPoint(0, EditHeight()));
        // Above the edit when the screen has no room below it.
        if (const QScreen* s = screen()) {
            const QRect work = s->availableGeometry();
            // With a work area from 0 to 1040, the edit's top at 975 and its bottom at 1000, a
            // panel 200 high does not fit below and moves to 775. When neither side has room it
            // stays below.
            if (at.y() + listHeight + buttons > work.bottom() + 1 &&
                mapToGlobal(QPoint(0, 0)).y() - work.top() >= listHeight + buttons)
                at.setY(mapToGlobal(QPoint(0, 0)).y() - listHeight - buttons);
        }
        FDropPanel->setGeometry(at.x(), at.y(), width(), listHeight + buttons);
        FListBox->setGeometry(0, 0, width(), listHeight);
        FDropPanel->SetButtonsVisible(CheckBoxes());
        if (CheckBoxes()) {
            // Kept for two uses at closing: Cancel puts it back, and the close compares against it
            // to decide whether to call OnChange.
            FSavedChecked = FListBox->CheckedString();
            const int half = width() / 2;
            FDropPanel->OkButton()->setGeometry(0, listHeight, half, buttons);
            // The second button takes width() - half, so an odd width leaves no gap at the right.
            FDropPanel->CancelButton()->setGeometry(half, listHeight, width() - half, buttons);
            FDropPanel->OkButton()->setDown(false);
            FDropPanel->CancelButton()->setDown(false);
        }
        FDroppedDown = true;
        ++gOpenDropDowns;
        // The filter watches for the form moving and is needed only while the list is open; the
        // closing branch removes it.
        window()->installEventFilter(this);
        FDropPanel->show();
        if (FListBox->ItemIndex() >= 0)
            FListBox->scrollTo(FListBox->ListModel()->index(FListBox->ItemIndex()));
    } else {
        if (OnDropDownClose) OnDropDownClose(this);
        // Cleared before the panel is hidden, so a further request to close that arises from
        // hiding returns at the first line.
        FDroppedDown = false;
        --gOpenDropDowns;
        window()->removeEventFilter(this);
        if (TItemTip* tip = TItemTip::Instance(); tip && tip->ListBox() == FListBox) tip->Hide();
        if (FDropPanel) FDropPanel->hide();
        // The count must already be lowered here, because RestoreHints does nothing while it is
        // above zero.
        RestoreHints();
        // Comes last, so the handler finds the list closed. It is called once per closing, and
        // only when the checks differ from those at opening, not for each click.
        if (CheckBoxes() && FListBox->CheckedString() != FSavedChecked && OnChange) OnChange(this);
    }
}

void TKXComboBox::CloseChecks(bool keep) {
    // The saved checks go back before the close, so the comparison in SetDroppedDown sees the
    // restored state and a cancelled edit is not reported as a change.
    if (!keep) FListBox->SetCheckedString(FSavedChecked);
    SetDroppedDown(false);
}

void TKXComboBox::RestoreHints() {
    // If another combo box still has its list open, the hints stay saved and this call changes
    // nothing. Clearing the flag afterwards makes a second call harmless.
    if (!FHintsSaved || gOpenDropDowns > 0) return;
    FHintsSaved = false;
    FListBox->SetHintProperties(true, window());
}
